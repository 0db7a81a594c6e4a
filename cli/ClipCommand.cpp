// clip: a site's password or user name onto the clipboard until it clears.
#include <CLI/CLI.hpp>

#include <memory>

#include "cli/CliSupport.h"
#include "cli/ClipSupport.h"
#include "cli/Commands.h"
#include "core/ClipboardSetting.h"
#include "core/SiteTable.h"
#include "platform/Secure.h"

namespace cli {
namespace {

// The options one clip run reads after parsing. seconds stays 0 unless --seconds is given, and
// ClearDelay turns 0 into the ClipboardClearSeconds setting or its default.
struct ClipOptions {
    std::string name;
    bool user = false;
    std::uint32_t seconds = 0;
};

// Checks the logon first, then turns the query into exactly one loaded site, decrypts its values
// and closes the table before the clipboard wait begins, so the table is not held open for the
// whole delay.
int Clip(const ClipOptions& options)
{
    if (const int code = CheckLoggedOn())
        return code;
    SiteTable table;
    LoadTable(table);
    int index = -1;
    if (const int code = ResolveSite(table, options.name, index))
        return code;
    std::u16string siteName, userName, password;
    // Both wipes are in place before decryption, so each return below, early ones included, wipes
    // the user name and the password.
    ScopedWipe wipePassword(password);
    ScopedWipe wipeUser(userName);
    if (!table.GetCredentials(index, siteName, userName, password))
        return Fail(kVaultError, "the values of '" + Out(siteName) + "' cannot be decrypted");
    table.Close();
    const std::u16string& value = options.user ? userName : password;
    // An empty value is refused with exit 1 instead of putting an empty text onto the clipboard;
    // the message names which of the two was asked for.
    if (value.empty())
        return Fail(kUserError, "'" + Out(siteName) + "' has no " + (options.user ? "user name" : "password"));
    return CopyUntilCleared(
        value, std::string(options.user ? "the user name" : "the password") + " of " + Out(siteName), options.seconds);
}

} // namespace

CliCommand ClipCommand()
{
    return {"clip",
            "Copy a site's password (or user name) to the clipboard and wait until it is cleared again, after a "
            "delay or at once on Ctrl+C.",
            CliCommand::Operand::SiteName, [](CLI::App& command) {
                auto options = std::make_shared<ClipOptions>();
                command
                    .add_option("NAME", options->name,
                                "The site: its exact name, or part of its name or address that only it has.")
                    ->required();
                command.add_flag("--user", options->user, "Copy the user name instead of the password.");
                command
                    .add_option("--seconds", options->seconds,
                                "Clear after N seconds (default: the ClipboardClearSeconds setting, else 10).")
                    ->check(CLI::Range(1u, ClipboardSetting::kMaxSeconds));
                // The options sit in a shared pointer so that the callback run after parsing sees
                // the values the parser wrote into them.
                return std::function<int()>([options] { return Clip(*options); });
            }};
}

} // namespace cli
