/*
 * Parses the command line with CLI11 into a fixed set of subcommands and hands each to one
 * OrvantaCli method, returning the exit code that method gives. An unknown first word is refused
 * before parsing. Help and version end through CLI11, parse errors become exit 1, and a database
 * exception thrown by a command becomes exit 2. Commands that touch site values first check that
 * the tray agent is running and the session is logged on; they then open and load the site table,
 * act on it, and close it. The helpers at the top give the one-line error, text conversion, secret
 * reading and the vault path.
 */
#include "cli/OrvantaCli.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <iostream>

#include "OrvantaVersion.h"
#include "core/Base64.h"
#include "core/DatabaseError.h"
#include "core/Favorite.h"
#include "core/FieldList.h"
#include "core/MasterKeyStore.h"
#include "platform/Secure.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "core/VaultBackup.h"
#include "core/VaultPaths.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/Terminal.h"
#include "platform/Text.h"

namespace {

// Printed after the main help: the exit codes and usage examples.
constexpr const char* kFooter = R"(Exit status:
  0  success
  1  a user error: a bad command line, not logged on, an unknown or existing site, a file that cannot be read or
     written, a wrong master key (one line on standard error)
  2  a vault or database error

Commands that read or write site values need a running tray agent (Warden) and a logged-on session.

Examples:
  orvanta status
  orvanta logon
  echo "$KEY" | orvanta logon --password-stdin
  orvanta ls -l
  orvanta show example --show-password
  orvanta add example https://example.org/login --user alice
  orvanta export ~/backup.orva
  orvanta import ~/backup.orva)";

// Prints the message exactly as given and hands `code` back, so a caller can write return
// Fail(...).
int Fail(int code, const std::string& message)
{
    std::cerr << "orvanta: " << message << '\n';
    return code;
}

// Site text is UTF-16. It goes through the platform's ToAnsi for printing, and command-line
// arguments come back through FromAnsi in In below.
std::string Out(const std::u16string& text)
{
    return platform::ToAnsi(text);
}

std::u16string In(const std::string& text)
{
    return platform::FromAnsi(text);
}

// 0 when site values can be read and written now, else the exit code after saying why.
int CheckLoggedOn()
{
    // Tested in this order so the message names the first step still missing: start the agent,
    // then log on. Both cases give exit 1.
    if (!SessionKeyMapping::IsHeld())
        return Fail(OrvantaCli::kUserError, "the tray agent is not running: start Warden, then log on");
    if (!SessionKeyMapping::IsLoggedOn())
        return Fail(OrvantaCli::kUserError, "not logged on: run 'orvanta logon' first");
    return 0;
}

bool ReadSecret(const std::string& prompt, bool fromStdin, std::u16string& secret)
{
    // Without --password-stdin a terminal is required. Piped input without the flag is refused
    // with exit 1 rather than read.
    if (!fromStdin && !platform::StdinIsTerminal()) {
        Fail(OrvantaCli::kUserError, "no terminal to read from: pass --password-stdin to read standard input");
        return false;
    }
    // Reading from standard input passes an empty prompt, so a script's output gets no prompt
    // text. Any failure to read is reported as nothing to read.
    if (!platform::ReadSecretLine(fromStdin ? std::string() : prompt, secret)) {
        Fail(OrvantaCli::kUserError, "nothing to read on standard input");
        return false;
    }
    return true;
}

std::u16string VaultPath()
{
    std::u16string path;
    // A failed lookup leaves an empty path, which Status turns into exit 2.
    if (!VaultPaths::GetDatabasePath(path))
        path.clear();
    return path;
}

// Open must come before Load. Callers close the table themselves.
void LoadTable(SiteTable& table)
{
    table.Open();
    table.Load(FavoritesRoot());
}

} // namespace

int OrvantaCli::Run(int argc, char** argv)
{
    CLI::App app{"orvanta: the Orvanta password vault from a terminal or a script.", "orvanta"};
    app.footer(kFooter);
    app.set_version_flag("--version", "orvanta " ORVANTA_VERSION);
    // Exactly one subcommand is required, no fewer and no more.
    app.require_subcommand(1, 1);
    app.fallthrough(false);

    // Shared by all subcommands. Only the matched subcommand's values are read, e.g. `name` comes
    // from show, add or rm.
    bool passwordStdin = false, longForm = false, showPassword = false;
    std::string name, url, user, file;

    app.add_subcommand("status", "Show the vault path, whether a master key is set, whether this session is "
                                 "logged on, and the number of sites.");
    auto* logon = app.add_subcommand("logon", "Log on: unlock the vault with the master key (read from the "
                                              "terminal without echo) and publish the session key.");
    logon->add_flag("--password-stdin", passwordStdin, "Read the master key from standard input (one line).");
    app.add_subcommand("logoff", "Log off: clear the session key, as the tray menu's Log off does.");
    auto* ls = app.add_subcommand("ls", "List the site names in the table's order.");
    ls->add_flag("-l,--long", longForm, "Also show each site's address and user name (needs logon).");
    auto* show = app.add_subcommand("show", "Show a site's address, user name and (masked) password.");
    show->add_option("NAME", name, "The site's name.")->required();
    show->add_flag("--show-password", showPassword, "Print the password in the clear.");
    auto* add = app.add_subcommand("add", "Add a site with a user name field and a password field; the password "
                                          "is read from the terminal without echo.");
    add->add_option("NAME", name, "The new site's name (also its shortcut file's name).")->required();
    add->add_option("URL", url, "The address of the site's login page.")->required();
    add->add_option("--user", user, "The user name.")->required();
    add->add_flag("--password-stdin", passwordStdin, "Read the password from standard input (one line).");
    auto* rm = app.add_subcommand("rm", "Delete a site and its shortcut.");
    rm->add_option("NAME", name, "The site's name.")->required();
    auto* exportCommand = app.add_subcommand("export", "Write every site to a backup file (*.orva), passwords "
                                                       "in the clear, owner-only; a summary goes to standard "
                                                       "error.");
    exportCommand
        ->add_option("FILE", file,
                     "The backup file; an existing one is replaced once the new one is "
                     "complete.")
        ->required();
    auto* importCommand = app.add_subcommand("import", "Add the sites of a backup file whose names the vault "
                                                       "does not hold yet; a summary goes to standard error.");
    importCommand->add_option("FILE", file, "The backup file.")->required();

    // With no argument, or one starting with a dash such as --help, the first word is left to the
    // parser. Otherwise it must match a subcommand: "orvanta lst" ends here with exit 1 and
    // "unknown command 'lst'".
    bool known = argc < 2 || argv[1][0] == '-';
    for (auto* sub : app.get_subcommands({})) {
        sub->footer("Exit status: 0 success, 1 a user error, 2 a vault or database error. See orvanta --help.");
        known = known || sub->get_name() == argv[1];
    }
    // Without this, a mistyped command would be reported as a missing one.
    if (!known)
        return Fail(kUserError, std::string("unknown command '") + argv[1] + "' (see orvanta --help)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also throws for --help and --version, with the Success code. app.exit prints the
        // text and returns 0.
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return app.exit(error); // --help, --version
        return Fail(kUserError, error.what());
    }

    try {
        // front() is the one subcommand the parse required.
        const auto* command = app.get_subcommands().front();
        const std::string& which = command->get_name();
        if (which == "status")
            return Status();
        if (which == "logon")
            return Logon(passwordStdin);
        if (which == "logoff")
            return Logoff();
        if (which == "ls")
            return List(longForm);
        if (which == "show")
            return Show(name, showPassword);
        if (which == "add")
            return Add(name, url, user, passwordStdin);
        if (which == "rm")
            return Remove(name);
        if (which == "export")
            return Export(file);
        // import is the only name left, so it needs no test.
        return Import(file);
    } catch (const sqlite3x::database_error& error) {
        return Fail(kVaultError, error.what());
    }
}

int OrvantaCli::Status()
{
    // Status reports the state of the vault and the session and changes neither.
    const std::u16string vault = VaultPath();
    if (vault.empty())
        return Fail(kVaultError, "no documents folder: the vault cannot be found");
    const bool exists = platform::PathExists(vault);
    bool hasKey = false;
    std::size_t sites = 0;
    // A vault that is not there yet is not made by looking at it.
    if (exists) {
        // The key store and the table are opened only when the vault file exists. A missing vault
        // reports "not set" and 0 sites.
        MasterKeyStore store;
        store.Open();
        hasKey = store.HasMasterKey();
        store.Close();
        SiteTable table;
        LoadTable(table);
        sites = table.Count();
        table.Close();
    }
    // The agent and logon lines are read even when the vault does not exist.
    const bool agent = SessionKeyMapping::IsHeld();
    std::cout << "vault: " << Out(vault) << (exists ? "" : " (not created yet)") << '\n'
              << "master key: " << (hasKey ? "set" : "not set") << '\n'
              << "tray agent: " << (agent ? "running" : "not running") << '\n'
              << "logged on: " << (SessionKeyMapping::IsLoggedOn() ? "yes" : "no") << '\n'
              << "sites: " << sites << '\n';
    return kSuccess;
}

int OrvantaCli::Logon(bool passwordStdin)
{
    if (!SessionKeyMapping::IsHeld())
        return Fail(kUserError, "the tray agent is not running (the session block has no holder): start Warden "
                                "first");
    // The store is opened and checked before reading, so with no master key set the user is never
    // prompted.
    MasterKeyStore store;
    store.Open();
    if (!store.HasMasterKey())
        return Fail(kUserError, "no master key is set yet: log on from the tray menu to set one");
    std::u16string key;
    ScopedWipe wipe(key);
    if (!ReadSecret("Master key: ", passwordStdin, key))
        return kUserError;
    // A wrong key gives exit 1, the same code as the other user errors.
    if (!store.Unlock(key))
        return Fail(kUserError, "Master key is error,please check it and input again");
    store.Close();
    std::cout << "Logged on.\n";
    return kSuccess;
}

int OrvantaCli::Logoff()
{
    if (!SessionKeyMapping::IsHeld())
        return Fail(kUserError, "the tray agent is not running: nobody is logged on");
    // Clearing needs the agent running. A failed clear is exit 2.
    if (!SessionKeyMapping::Clear())
        return Fail(kVaultError, "the session block could not be cleared");
    std::cout << "Logged off.\n";
    return kSuccess;
}

int OrvantaCli::List(bool longForm)
{
    // The short form needs no logon check; only -l reads credentials, and it checks the logon
    // first.
    if (longForm)
        if (const int code = CheckLoggedOn())
            return code;
    SiteTable table;
    LoadTable(table);
    int failed = 0;
    for (std::size_t i = 0; i < table.Count(); ++i) {
        const int index = static_cast<int>(i);
        std::u16string siteName, siteUrl;
        table.GetSite(index, siteName, siteUrl);
        if (!longForm) {
            std::cout << Out(siteName) << '\n';
            continue;
        }
        std::u16string userName, password;
        const bool read = table.GetCredentials(index, siteName, userName, password);
        // The password is decrypted together with the user name and wiped at once. An
        // undecryptable site still prints its line, with a placeholder.
        SecureWipe(password);
        if (!read)
            ++failed;
        std::cout << Out(siteName) << '\t' << Out(siteUrl) << '\t' << (read ? Out(userName) : "(cannot be decrypted)")
                  << '\n';
    }
    table.Close();
    // For example, 3 failures out of 10 sites: all 10 lines print, then "3 sites cannot be
    // decrypted" with exit 2.
    if (failed != 0)
        return Fail(kVaultError, std::to_string(failed) + " sites cannot be decrypted");
    return kSuccess;
}

int OrvantaCli::Show(const std::string& name, bool showPassword)
{
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    LoadTable(table);
    // An exact name lookup; a negative index means there is no such site.
    const int index = table.IndexOf(In(name));
    if (index < 0)
        return Fail(kUserError, "no site named '" + name + "'");
    std::u16string siteName, siteUrl, userName, password;
    table.GetSite(index, siteName, siteUrl);
    ScopedWipe wipe(password);
    if (!table.GetCredentials(index, siteName, userName, password))
        return Fail(kVaultError, "the values of '" + name + "' cannot be decrypted");
    // The mask is eight asterisks for any non-empty password and nothing for an empty one, so the
    // password's length is not shown.
    std::string shown = showPassword ? Out(password) : std::string(password.empty() ? 0 : 8, '*');
    std::cout << "name: " << Out(siteName) << '\n'
              << "url: " << Out(siteUrl) << '\n'
              << "user: " << Out(userName) << '\n'
              << "password: " << shown << '\n';
    // Flushed first, so the line has been written before the local copy is wiped.
    std::cout.flush();
    SecureWipe(shown);
    return kSuccess;
}

int OrvantaCli::Add(const std::string& name, const std::string& url, const std::string& user, bool passwordStdin)
{
    if (name.empty())
        return Fail(kUserError, "a site needs a name");
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    LoadTable(table);
    // A duplicate name is refused before the password is asked for.
    if (table.Contains(In(name)))
        return Fail(kUserError, "a site named '" + name + "' exists already");
    std::u16string password;
    ScopedWipe wipePassword(password);
    if (!ReadSecret("Password for " + name + ": ", passwordStdin, password))
        return kUserError;

    // The list holds the user name field and then the password field, and is wiped on return.
    FieldList list = {u"text", u"username", In(user), u"password", u"password", password};
    ScopedWipe wipeList(list);
    SecureArray<SiteTable::kValueBufferSize> serialised;
    std::size_t length = 0;
    // Encoding into a value-sized buffer is only a size check: a list that does not fit gives exit
    // 1 before anything is stored, and the encoded bytes are not used after that.
    if (!EncodeFieldList(list, serialised.data(), serialised.size(), length))
        return Fail(kUserError, "the user name or the password is too long");
    if (!table.InsertEntry(In(name), In(url), u"0", list))
        return Fail(kVaultError, "the site could not be stored");
    table.Close();
    std::cout << "Added " << name << ".\n";
    return kSuccess;
}

int OrvantaCli::Remove(const std::string& name)
{
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    LoadTable(table);
    // DeleteEntry returning false is reported as no such site, with exit 1.
    if (!table.DeleteEntry(In(name)))
        return Fail(kUserError, "no site named '" + name + "'");
    table.Close();
    std::cout << "Removed " << name << ".\n";
    return kSuccess;
}

int OrvantaCli::Export(const std::string& file)
{
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    const auto result = VaultBackup::Export(table, In(file), FavoritesRoot());
    switch (result.outcome) {
    case VaultBackup::Outcome::Done:
        std::cerr << "orvanta: exported " << result.written << " sites to " << file;
        // Sites that cannot be decrypted are left out of the file. The file is still written, but
        // the command ends with exit 2 after the summary.
        if (result.leftOut != 0) {
            std::cerr << "; " << result.leftOut << " left out: they cannot be decrypted\n";
            return kVaultError;
        }
        std::cerr << '\n';
        return kSuccess;
    case VaultBackup::Outcome::WriteFailed:
        return Fail(kUserError, "cannot write " + file + " (any earlier file there is unchanged)");
    case VaultBackup::Outcome::NotLoggedOn:
        return Fail(kUserError, "not logged on: run 'orvanta logon' first");
    case VaultBackup::Outcome::DatabaseError:
        return Fail(kVaultError, result.databaseError);
    default:
        // Any other outcome is reported with the backup module's own text, as exit 2.
        return Fail(kVaultError, Out(VaultBackup::Describe(VaultBackup::Direction::Export, result).text));
    }
}

int OrvantaCli::Import(const std::string& file)
{
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    const auto result = VaultBackup::Import(table, In(file), FavoritesRoot());
    // The summary also runs for BadRow and DatabaseError, so the counts reached before the import
    // stopped are still shown.
    const auto summary = [&] {
        std::cerr << "orvanta: imported " << result.written << " sites from " << file << ", skipped " << result.skipped
                  << " already in the vault, left out " << result.leftOut;
        if (result.withoutShortcut != 0)
            std::cerr << ", " << result.withoutShortcut << " without shortcut (line break in the address)";
        std::cerr << '\n';
    };
    switch (result.outcome) {
    case VaultBackup::Outcome::Done:
        summary();
        // Done with rows left out prints the summary and then gives exit 1.
        return result.leftOut == 0 ? kSuccess : Fail(kUserError, "some rows hold a value that is not valid");
    case VaultBackup::Outcome::BadRow:
        summary();
        // The summary first shows what was added before the short row; nothing after that row is
        // imported.
        return Fail(kUserError, "row " + std::to_string(result.badRow) + " of " + file +
                                    " has fewer than four fields; the import stopped there");
    case VaultBackup::Outcome::ReadFailed:
        return Fail(kUserError, "cannot read " + file);
    case VaultBackup::Outcome::NotLoggedOn:
        return Fail(kUserError, "not logged on: run 'orvanta logon' first");
    case VaultBackup::Outcome::DatabaseError:
        summary();
        return Fail(kVaultError, result.databaseError);
    default:
        return Fail(kVaultError, Out(VaultBackup::Describe(VaultBackup::Direction::Import, result).text));
    }
}
