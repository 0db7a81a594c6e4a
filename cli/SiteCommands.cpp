// ls, show, add and rm: the sites one by one.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/ClipSupport.h"
#include "cli/Commands.h"
#include "cli/GenerateSupport.h"
#include "core/Base64.h"
#include "core/ClipboardSetting.h"
#include "core/FieldList.h"
#include "core/SiteSearch.h"
#include "core/SiteTable.h"
#include "platform/Secure.h"
#include "platform/Text.h"

namespace cli {
namespace {

// The plain listing prints names only and needs no logon; the long form decrypts each site's
// credentials, so it checks logon first, then keeps going past sites that fail and counts them.
int List(bool longForm, const std::string& pattern)
{
    if (longForm)
        if (const int code = CheckLoggedOn())
            return code;
    SiteTable table;
    LoadTable(table);
    // Sites are read by table position, so an index that FilterSites returns is also the table
    // index passed to GetCredentials.
    std::vector<SiteRef> sites(table.Count());
    for (std::size_t i = 0; i < sites.size(); ++i)
        table.GetSite(static_cast<int>(i), sites[i].name, sites[i].url);
    int failed = 0;
    for (std::size_t i : FilterSites(sites, In(pattern))) {
        const int index = static_cast<int>(i);
        std::u16string siteName = sites[i].name, siteUrl = sites[i].url;
        if (!longForm) {
            std::cout << Shown(siteName) << '\n';
            continue;
        }
        std::u16string userName, password;
        // The password comes back with the user name but is wiped at once, since the listing never
        // shows it.
        const bool read = table.GetCredentials(index, siteName, userName, password);
        SecureWipe(password);
        if (!read)
            ++failed;
        // A site that cannot be decrypted still gets its line, with the marker in place of the
        // user name.
        std::cout << Shown(siteName) << '\t' << Shown(siteUrl) << '\t'
                  << (read ? Shown(userName) : "(cannot be decrypted)") << '\n';
    }
    table.Close();
    // All lines are printed before the vault error; for example, two failures give "2 sites cannot
    // be decrypted".
    if (failed != 0)
        return Fail(kVaultError, std::to_string(failed) + " sites cannot be decrypted");
    return kSuccess;
}

// Needs a logon; ResolveSite turns NAME into a table index or returns the nonzero exit code that
// ends the command.
int Show(const std::string& name, bool showPassword)
{
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    LoadTable(table);
    int index = -1;
    if (const int code = ResolveSite(table, name, index))
        return code;
    std::u16string siteName, siteUrl, userName, password;
    table.GetSite(index, siteName, siteUrl);
    ScopedWipe wipe(password);
    if (!table.GetCredentials(index, siteName, userName, password))
        return Fail(kVaultError, "the values of '" + Out(siteName) + "' cannot be decrypted");
    // The mask hides the length: a password of 3 or of 30 characters both show as eight asterisks,
    // and only an empty password shows nothing.
    std::string shown = showPassword ? Shown(password) : std::string(password.empty() ? 0 : 8, '*');
    std::cout << "name: " << Shown(siteName) << '\n'
              << "url: " << Shown(siteUrl) << '\n'
              << "user: " << Shown(userName) << '\n'
              << "password: " << shown << '\n';
    // The output is flushed first, so it is complete before the shown copy is wiped.
    std::cout.flush();
    SecureWipe(shown);
    return kSuccess;
}

struct AddOptions {
    std::string name, url, user;
    bool passwordStdin = false;
    bool generate = false;
    PasswordOptions generated;
    bool noSymbols = false;
    bool clip = false;
    bool showPassword = false;
    // Stays 0 unless --seconds is given, since the range check refuses 0 on the command line.
    std::uint32_t seconds = 0;
};

// Checks run before any password is read or generated: the text rules, then logon, then a
// duplicate name, so a refused site never prompts for one.
int Add(const AddOptions& options)
{
    if (options.name.empty())
        return Fail(kUserError, "a site needs a name");
    // Each of the three texts must pass IsStorableText; the first that fails stops the command
    // with a user error.
    for (const std::string* text : {&options.name, &options.url, &options.user})
        if (!IsStorableText(In(*text)))
            return Fail(kUserError, "a name, address or user name cannot hold control characters or \",\" (quote, "
                                    "comma, quote)");
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    LoadTable(table);
    if (table.Contains(In(options.name)))
        return Fail(kUserError, "a site named '" + options.name + "' exists already");
    std::u16string password;
    ScopedWipe wipePassword(password);
    if (options.generate) {
        PasswordOptions generated = options.generated;
        // --length reaches the generator through options.generated, while symbols is always set
        // here from --no-symbols.
        generated.symbols = !options.noSymbols;
        std::string secret;
        ScopedWipe wipeSecret(secret);
        double bits = 0;
        if (!GenerateSecret(false, generated, {}, secret, bits))
            return kUserError;
        // The generated text is widened into the password; secret is wiped when this block ends.
        password = In(secret);
    } else if (!ReadSecret("Password for " + options.name + ": ", options.passwordStdin, password)) {
        return kUserError;
    }

    // Two fields: a text field named username holding --user, and a password field named password.
    FieldList list = {u"text", u"username", In(options.user), u"password", u"password", password};
    ScopedWipe wipeList(list);
    SecureArray<SiteTable::kValueBufferSize> serialised;
    std::size_t length = 0;
    // The encoded list must fit the table's fixed value buffer, so a false result is reported as
    // input too long.
    if (!EncodeFieldList(list, serialised.data(), serialised.size(), length))
        return Fail(kUserError, "the user name or the password is too long");
    // The stored value is the Base64 text of the encoded bytes, widened to UTF-16; the narrow copy
    // is wiped at once and the wide one on return.
    std::string text = Base64Encode(serialised.data(), length);
    std::u16string value = platform::FromAnsi(text);
    SecureWipe(text);
    ScopedWipe wipeValue(value);
    bool held = false;
    // A false return means nothing was stored (exit code 2); a true return with held set is
    // handled below as a duplicate.
    if (!table.InsertEntry(In(options.name), In(options.url), u"0", value, &held))
        return Fail(kVaultError, "the site could not be stored");
    if (held) // added by another program while the password was read
        return Fail(kUserError, "a site named '" + options.name + "' exists already");
    table.Close();
    std::cout << "Added " << Shown(options.name) << ".\n";
    // Only reachable with --generate, which --show-password needs.
    if (options.showPassword) {
        std::string shown = Shown(password);
        std::cout << "password: " << shown << '\n';
        SecureWipe(shown);
    }
    std::cout.flush();
    // With --clip, the command's exit code is CopyUntilCleared's, given after the site is already
    // stored and reported.
    if (options.clip)
        return CopyUntilCleared(password, "the password of " + options.name, options.seconds);
    return kSuccess;
}

// NAME goes straight to DeleteEntry without ResolveSite, and a false result is reported as no such
// site, a user error.
int Remove(const std::string& name)
{
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    LoadTable(table);
    if (!table.DeleteEntry(In(name)))
        return Fail(kUserError, "no site named '" + name + "'");
    table.Close();
    std::cout << "Removed " << Shown(name) << ".\n";
    return kSuccess;
}

} // namespace

CliCommand ListCommand()
{
    return {"ls",
            "List the site names in the table's order; with PATTERN only the sites whose name or address holds it "
            "(case ignored).",
            CliCommand::Operand::None, [](CLI::App& command) {
                // PATTERN is an optional positional; the shared_ptrs keep both parsed values alive
                // in the returned function after this setup lambda ends.
                auto longForm = std::make_shared<bool>(false);
                auto pattern = std::make_shared<std::string>();
                command.add_option("PATTERN", *pattern, "Part of a site's name or address.");
                command.add_flag("-l,--long", *longForm, "Also show each site's address and user name (needs logon).");
                return std::function<int()>([longForm, pattern] { return List(*longForm, *pattern); });
            }};
}

CliCommand ShowCommand()
{
    return {"show", "Show a site's address, user name and (masked) password.", CliCommand::Operand::SiteName,
            [](CLI::App& command) {
                struct Options {
                    std::string name;
                    bool showPassword = false;
                };
                // Both values share one heap struct, captured by the returned function for the
                // same reason.
                auto options = std::make_shared<Options>();
                command
                    .add_option("NAME", options->name,
                                "The site: its exact name, or part of its name or address that only it has.")
                    ->required();
                command.add_flag("--show-password", options->showPassword, "Print the password in the clear.");
                return std::function<int()>([options] { return Show(options->name, options->showPassword); });
            }};
}

CliCommand AddCommand()
{
    return {
        "add",
        "Add a site with a user name field and a password field; the password is read from the terminal "
        "without echo.",
        CliCommand::Operand::None, [](CLI::App& command) {
            auto options = std::make_shared<AddOptions>();
            command.add_option("NAME", options->name, "The new site's name (also its shortcut file's name).")
                ->required();
            command.add_option("URL", options->url, "The address of the site's login page.")->required();
            command.add_option("--user", options->user, "The user name.")->required();
            CLI::Option* passwordStdin = command.add_flag("--password-stdin", options->passwordStdin,
                                                          "Read the password from standard input (one line).");
            CLI::Option* generate =
                command.add_flag("--generate", options->generate,
                                 "Store a generated password (as orvanta generate makes them) instead of reading one.");
            // CLI11 refuses --generate together with --password-stdin, and refuses --length,
            // --no-symbols and --show-password without --generate.
            generate->excludes(passwordStdin);
            command.add_option("--length", options->generated.length, "The generated password's length (default 20).")
                ->needs(generate);
            command.add_flag("--no-symbols", options->noSymbols, "Generate letters and digits only.")->needs(generate);
            command.add_flag("--show-password", options->showPassword, "Print the generated password.")
                ->needs(generate);
            command.add_flag("--clip", options->clip,
                             "Copy the password to the clipboard and wait until it is cleared (as orvanta clip).");
            // Values outside 1 to kMaxSeconds are refused at parse time, before any vault access.
            command
                .add_option("--seconds", options->seconds,
                            "With --clip: clear after N seconds (default: the ClipboardClearSeconds setting).")
                ->check(CLI::Range(1u, ClipboardSetting::kMaxSeconds));
            return std::function<int()>([options] { return Add(*options); });
        }};
}

CliCommand RemoveCommand()
{
    return {"rm", "Delete a site and its shortcut.", CliCommand::Operand::SiteName, [](CLI::App& command) {
                auto name = std::make_shared<std::string>();
                command.add_option("NAME", *name, "The site's name.")->required();
                return std::function<int()>([name] { return Remove(*name); });
            }};
}

} // namespace cli
