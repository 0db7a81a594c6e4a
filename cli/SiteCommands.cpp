// ls, show, add and rm: the sites one by one.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/Base64.h"
#include "core/FieldList.h"
#include "core/SiteTable.h"
#include "platform/Secure.h"
#include "platform/Text.h"

namespace cli {
namespace {

int List(bool longForm)
{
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
            std::cout << Shown(siteName) << '\n';
            continue;
        }
        std::u16string userName, password;
        const bool read = table.GetCredentials(index, siteName, userName, password);
        SecureWipe(password);
        if (!read)
            ++failed;
        std::cout << Shown(siteName) << '\t' << Shown(siteUrl) << '\t'
                  << (read ? Shown(userName) : "(cannot be decrypted)")
                  << '\n';
    }
    table.Close();
    if (failed != 0)
        return Fail(kVaultError, std::to_string(failed) + " sites cannot be decrypted");
    return kSuccess;
}

int Show(const std::string& name, bool showPassword)
{
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    LoadTable(table);
    const int index = table.IndexOf(In(name));
    if (index < 0)
        return Fail(kUserError, "no site named '" + name + "'");
    std::u16string siteName, siteUrl, userName, password;
    table.GetSite(index, siteName, siteUrl);
    ScopedWipe wipe(password);
    if (!table.GetCredentials(index, siteName, userName, password))
        return Fail(kVaultError, "the values of '" + name + "' cannot be decrypted");
    std::string shown = showPassword ? Shown(password) : std::string(password.empty() ? 0 : 8, '*');
    std::cout << "name: " << Shown(siteName) << '\n'
              << "url: " << Shown(siteUrl) << '\n'
              << "user: " << Shown(userName) << '\n'
              << "password: " << shown << '\n';
    std::cout.flush();
    SecureWipe(shown);
    return kSuccess;
}

struct AddOptions {
    std::string name, url, user;
    bool passwordStdin = false;
};

int Add(const AddOptions& options)
{
    if (options.name.empty())
        return Fail(kUserError, "a site needs a name");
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
    if (!ReadSecret("Password for " + options.name + ": ", options.passwordStdin, password))
        return kUserError;

    FieldList list = {u"text", u"username", In(options.user), u"password", u"password", password};
    ScopedWipe wipeList(list);
    SecureArray<SiteTable::kValueBufferSize> serialised;
    std::size_t length = 0;
    if (!EncodeFieldList(list, serialised.data(), serialised.size(), length))
        return Fail(kUserError, "the user name or the password is too long");
    std::string text = Base64Encode(serialised.data(), length);
    std::u16string value = platform::FromAnsi(text);
    SecureWipe(text);
    ScopedWipe wipeValue(value);
    bool held = false;
    if (!table.InsertEntry(In(options.name), In(options.url), u"0", value, &held))
        return Fail(kVaultError, "the site could not be stored");
    if (held) // added by another program while the password was read
        return Fail(kUserError, "a site named '" + options.name + "' exists already");
    table.Close();
    std::cout << "Added " << Shown(options.name) << ".\n";
    return kSuccess;
}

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
    return {"ls", "List the site names in the table's order.", CliCommand::Operand::None, [](CLI::App& command) {
                auto longForm = std::make_shared<bool>(false);
                command.add_flag("-l,--long", *longForm, "Also show each site's address and user name (needs logon).");
                return std::function<int()>([longForm] { return List(*longForm); });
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
                auto options = std::make_shared<Options>();
                command.add_option("NAME", options->name, "The site's name.")->required();
                command.add_flag("--show-password", options->showPassword, "Print the password in the clear.");
                return std::function<int()>([options] { return Show(options->name, options->showPassword); });
            }};
}

CliCommand AddCommand()
{
    return {"add",
            "Add a site with a user name field and a password field; the password is read from the terminal "
            "without echo.",
            CliCommand::Operand::None, [](CLI::App& command) {
                auto options = std::make_shared<AddOptions>();
                command.add_option("NAME", options->name, "The new site's name (also its shortcut file's name).")
                    ->required();
                command.add_option("URL", options->url, "The address of the site's login page.")->required();
                command.add_option("--user", options->user, "The user name.")->required();
                command.add_flag("--password-stdin", options->passwordStdin,
                                 "Read the password from standard input (one line).");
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
