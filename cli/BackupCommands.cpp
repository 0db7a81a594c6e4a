// export and import: the vault to and from a backup file, or another password manager's file.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/ForeignCommands.h"
#include "core/SiteTable.h"
#include "core/VaultBackup.h"

namespace cli {
namespace {

// Checks the logon first; a nonzero code from the check is returned unchanged.
int Export(const std::string& file)
{
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    // Exports through a fresh table; the file name is converted to UTF-16 with In.
    const auto result = VaultBackup::Export(table, In(file), FavoritesRoot());
    switch (result.outcome) {
    case VaultBackup::Outcome::Done:
        std::cerr << "orvanta: exported " << result.written << " sites to " << Shown(file);
        // Any site left out makes the exit code kVaultError even though the file was written. With
        // leftOut 5 and unfit 2 the line reads "5 left out: 3 cannot be decrypted, 2 hold a line
        // break or ...".
        if (result.leftOut != 0) {
            std::cerr << "; " << result.leftOut << " left out:";
            if (result.leftOut != result.unfit)
                std::cerr << ' ' << result.leftOut - result.unfit << " cannot be decrypted";
            if (result.unfit != 0)
                std::cerr << (result.leftOut != result.unfit ? "," : "") << ' ' << result.unfit
                          << " hold a line break or \",\" that the backup file cannot carry";
            std::cerr << '\n';
            return kVaultError;
        }
        std::cerr << '\n';
        return kSuccess;
    case VaultBackup::Outcome::WriteFailed:
        // The write failed, and the message says any file already there was not replaced.
        return Fail(kUserError, "cannot write " + file + " (any earlier file there is unchanged)");
    case VaultBackup::Outcome::NotLoggedOn:
        return Fail(kUserError, "not logged on: run 'orvanta logon' first");
    case VaultBackup::Outcome::DatabaseError:
        return Fail(kVaultError, result.databaseError);
    default:
        // Outcomes without a case of their own are worded by VaultBackup::Describe.
        return Fail(kVaultError, Out(VaultBackup::Describe(VaultBackup::Direction::Export, result).text));
    }
}

// Checks the logon, then tries the other-manager formats before the backup format.
int Import(const std::string& file)
{
    if (const int code = CheckLoggedOn())
        return code;
    // Another manager's export is told from its content; anything else is taken for a backup file.
    if (const auto foreign = ImportForeign(file))
        return *foreign;
    SiteTable table;
    const auto result = VaultBackup::Import(table, In(file), FavoritesRoot());
    // The summary is printed for Done, BadRow and DatabaseError, so the rows already stored are
    // reported before the error.
    const auto summary = [&] {
        std::cerr << "orvanta: imported " << result.written << " sites from " << Shown(file) << ", skipped "
                  << result.skipped << " already in the vault, left out " << result.leftOut;
        if (result.withoutShortcut != 0)
            std::cerr << ", " << result.withoutShortcut << " without shortcut (line break in the address)";
        if (result.shortcutsFailed != 0)
            std::cerr << ", " << result.shortcutsFailed << " without shortcut (the file could not be written)";
        std::cerr << '\n';
    };
    switch (result.outcome) {
    case VaultBackup::Outcome::Done:
        summary();
        // Shortcut files that could not be written decide the exit code before rows that were left
        // out.
        if (result.shortcutsFailed != 0)
            return Fail(kVaultError, std::to_string(result.shortcutsFailed) +
                                         " shortcut files could not be written (is the disk full?); the sites are "
                                         "stored");
        // Rows left out for invalid values turn a finished import into a user error.
        return result.leftOut == 0 ? kSuccess : Fail(kUserError, "some rows hold a value that is not valid");
    case VaultBackup::Outcome::BadRow:
        summary();
        // Rows before the bad one are already stored, as the summary printed above shows.
        return Fail(kUserError, "row " + std::to_string(result.badRow) + " of " + file +
                                    " has fewer than four fields; the import stopped there");
    case VaultBackup::Outcome::ReadFailed:
        return Fail(kUserError, "cannot read " + file);
    case VaultBackup::Outcome::NotABackup:
        return Fail(kUserError, file + " is not a backup file (its first row is not \"SSONAME\",\"URL\",\"AUTO\","
                                       "\"VALUE\") nor another password manager's export; nothing imported");
    case VaultBackup::Outcome::TooLarge:
        // The limit is shown in whole MiB by shifting right 20 bits: a limit of 8388608 bytes
        // shows as 8.
        return Fail(kUserError, file + " is larger than " + std::to_string(VaultBackup::kMaxImportBytes >> 20) +
                                    " MiB, the most an import reads; nothing was imported");
    case VaultBackup::Outcome::NotLoggedOn:
        return Fail(kUserError, "not logged on: run 'orvanta logon' first");
    case VaultBackup::Outcome::DatabaseError:
        summary();
        return Fail(kVaultError, result.databaseError);
    default:
        return Fail(kVaultError, Out(VaultBackup::Describe(VaultBackup::Direction::Import, result).text));
    }
}

} // namespace

// The options live in a shared_ptr because the parser fills them after declare returns and the run
// function reads them later.
CliCommand ExportCommand()
{
    return {"export",
            "Write every site to a backup file (*.orva), or with --format to a file another password manager "
            "imports; passwords in the clear, owner-only; a summary goes to standard error.",
            CliCommand::Operand::File, [](CLI::App& command) {
                auto options = std::make_shared<ExportOptions>();
                command
                    .add_option("FILE", options->file,
                                "The file; an existing one is replaced once the new one is complete.")
                    ->required();
                command
                    .add_option("--format", options->format,
                                "orva (the backup file, the default), chromium-csv (name,url,username,password,note: "
                                "browsers, Bitwarden, KeePassXC) or keepass-xml (keepassxc-cli import).")
                    ->check(CLI::IsMember({"orva", "chromium-csv", "keepass-xml"}));
                command.add_flag("--confirm-plaintext", options->confirmed,
                                 "Agree without a question that the chromium-csv or keepass-xml file holds every "
                                 "password readable by anyone who can open it (needed without a terminal).");
                // The orva format goes to Export; any other format goes to ExportForeign with all
                // the options, the confirmation flag among them.
                return std::function<int()>([options] {
                    if (options->format == "orva")
                        return Export(options->file);
                    return ExportForeign(*options);
                });
            }};
}

CliCommand ImportCommand()
{
    return {"import",
            "Add the sites of a backup file whose names the vault does not hold yet, or the logins of another "
            "password manager's export (Chromium, Firefox, Bitwarden CSV or JSON, KeePassXC CSV, KeePass XML; told "
            "from the content); a summary goes to standard error.",
            CliCommand::Operand::File, [](CLI::App& command) {
                // Shared for the same reason as the export options: the parser fills it after this
                // lambda has returned.
                auto file = std::make_shared<std::string>();
                command.add_option("FILE", *file, "The backup file or the other manager's export.")->required();
                return std::function<int()>([file] { return Import(*file); });
            }};
}

} // namespace cli
