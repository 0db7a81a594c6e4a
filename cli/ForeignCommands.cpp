/*
 * Runs imports from and exports to other password managers' files for the import and export
 * commands. Import tries the file as a foreign export and maps each outcome to an exit code and
 * one line. It returns nullopt only when no format is recognised, so the caller can go on to treat
 * the file as a backup file. Export checks the logon, gets the user's agreement to a clear-text
 * file, writes it, and prints a summary to standard error.
 */
#include "cli/ForeignCommands.h"

#include <iostream>

#include "cli/CliSupport.h"
#include "core/ForeignExport.h"
#include "core/ForeignImport.h"
#include "core/SiteTable.h"
#include "platform/Terminal.h"

namespace cli {

namespace {

// Agreement comes from --confirm-plaintext, or else from an answer typed at a terminal. Without a
// terminal, or on end of input, the answer counts as no. Only "y", "Y" and "yes" agree, so "Yes"
// or "yes " refuse.
bool Confirmed(const ExportOptions& options)
{
    if (options.confirmed)
        return true;
    if (!platform::StdinIsTerminal())
        return false;
    std::cerr << "orvanta: " << Shown(options.file)
              << " will hold every password in the clear, readable by anyone who can open the file. Write it? [y/N] "
              << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes";
}

} // namespace

std::optional<int> ImportForeign(const std::string& file)
{
    SiteTable table;
    const ForeignImport::Result result = ForeignImport::Import(table, In(file), FavoritesRoot());
    // The format name is taken before the switch because several messages below use it.
    // NotRecognised does not use it.
    const std::string format = Out(FormatName(result.format));
    switch (result.outcome) {
    case ForeignImport::Outcome::NotRecognised:
        // nullopt rather than an exit code: the caller then reads the same file as a backup file.
        return std::nullopt;
    case ForeignImport::Outcome::Done:
        break;
    case ForeignImport::Outcome::ReadFailed:
        return Fail(kUserError, "cannot read " + file);
    case ForeignImport::Outcome::TooLarge:
        // The shift gives whole megabytes, rounded down: a limit of 5 << 20 bytes prints "5 MB".
        return Fail(kUserError, file + " is larger than " + std::to_string(ForeignImport::kMaxFileBytes >> 20) +
                                    " MB; nothing imported");
    case ForeignImport::Outcome::Malformed:
        return Fail(kUserError, file + " looks like a " + format +
                                    " file but is damaged or incomplete; nothing "
                                    "imported");
    case ForeignImport::Outcome::Encrypted:
        return Fail(kUserError,
                    file + " is an encrypted " + format + " export: export again without encryption; nothing imported");
    case ForeignImport::Outcome::NotLoggedOn:
        return Fail(kUserError, "not logged on: run 'orvanta logon' first");
    case ForeignImport::Outcome::DatabaseError:
        return Fail(kVaultError, result.databaseError + "; nothing imported");
    }
    // Reached only on Done. The counts go to standard error, and skipped sites are listed by name
    // only when there are any.
    std::cerr << "orvanta: imported " << result.imported << " sites from " << Shown(file) << " (" << format << "), "
              << result.alreadyThere << " already there, " << result.renamed << " renamed, skipped "
              << result.skipped.size();
    if (!result.skipped.empty())
        std::cerr << " (" << Out(ForeignImport::SkipList(result)) << ')';
    std::cerr << '\n';
    // A failed shortcut file turns the run into exit 2 after the summary, although the sites
    // themselves are stored.
    if (result.shortcutsFailed != 0)
        return Fail(kVaultError, std::to_string(result.shortcutsFailed) +
                                     " shortcut files could not be written (is the disk full?); the sites are stored");
    return kSuccess;
}

int ExportForeign(const ExportOptions& options)
{
    // Expects options.format to name a known format; the dereference is done before the logon
    // check.
    const ForeignFormat format = *ForeignExport::FormatByName(options.format);
    if (const int code = CheckLoggedOn())
        return code;
    // The question comes after the logon check, so a user who is not logged on is never asked.
    if (!Confirmed(options))
        return Fail(kUserError, options.file + " would hold every password in the clear: nothing written (confirm "
                                               "at the terminal, or with --confirm-plaintext)");
    SiteTable table;
    const ForeignExport::Result result = ForeignExport::Export(table, In(options.file), format, FavoritesRoot());
    switch (result.outcome) {
    case ForeignExport::Outcome::Done:
        break;
    case ForeignExport::Outcome::WriteFailed:
        return Fail(kUserError, "cannot write " + options.file + " (any earlier file there is unchanged)");
    case ForeignExport::Outcome::NotLoggedOn:
        return Fail(kUserError, "not logged on: run 'orvanta logon' first");
    case ForeignExport::Outcome::DatabaseError:
        return Fail(kVaultError, result.databaseError);
    }
    std::cerr << "orvanta: exported " << result.written << " sites to " << Shown(options.file) << " ("
              << Out(FormatName(format)) << ")";
    // Any site left out, either undecryptable or holding a control character, makes a written file
    // end with exit 2, so a script can see the export is incomplete.
    if (result.leftOut != 0 || result.unwritable != 0) {
        std::cerr << "; left out " << result.leftOut << " that cannot be decrypted and " << result.unwritable
                  << " holding a control character\n";
        return kVaultError;
    }
    std::cerr << '\n';
    return kSuccess;
}

} // namespace cli
