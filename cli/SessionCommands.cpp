// status, logon and logoff: the vault and the session as a whole.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/ClipboardSetting.h"
#include "core/MasterKeyStore.h"
#include "core/SecuritySettings.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "platform/SafeFile.h"
#include "platform/Secure.h"

namespace cli {
namespace {

// Prints one line per fact and returns success once the vault path is known; without a vault on
// disk the key shows as not set and the site count as 0.
int Status()
{
    const std::u16string vault = VaultPath();
    // An empty path means no documents folder was found, which is reported as a vault error (exit
    // code 2), not a user error.
    if (vault.empty())
        return Fail(kVaultError, "no documents folder: the vault cannot be found");
    const bool exists = platform::PathExists(vault);
    bool hasKey = false;
    std::size_t sites = 0;
    // A vault that is not there yet is not made by looking at it.
    if (exists) {
        // The key store and the site table are each opened, read and closed in turn, so neither
        // stays open while the report is printed.
        MasterKeyStore store;
        store.Open();
        hasKey = store.HasMasterKey();
        store.Close();
        SiteTable table;
        LoadTable(table);
        sites = table.Count();
        table.Close();
    }
    const bool agent = SessionKeyMapping::IsHeld();
    std::cout << "vault: " << Shown(vault) << (exists ? "" : " (not created yet)") << '\n'
              << "master key: " << (hasKey ? "set" : "not set") << '\n'
              << "tray agent: " << (agent ? "running" : "not running") << '\n'
              << "logged on: " << (SessionKeyMapping::IsLoggedOn() ? "yes" : "no") << '\n'
              << "sites: " << sites << '\n'
              << "clipboard clears after: " << Seconds(ClipboardSetting::ClearSeconds())
              << (ClipboardSetting::IsStored() ? "" : " (default)") << '\n';
    const SecuritySettings security = SecuritySettings::Read();
    // Zero idle minutes reads as "no"; any other count, say 15, prints "after 15 minutes".
    std::cout << "log off on screen lock: " << (security.logoffOnLock ? "yes" : "no") << '\n'
              << "log off before suspend: " << (security.logoffOnSuspend ? "yes" : "no") << '\n'
              << "log off when idle: "
              << (security.idleLogoffMinutes == 0 ? std::string("no")
                                                  : "after " + std::to_string(security.idleLogoffMinutes) + " minutes")
              << '\n';
    return kSuccess;
}

// Refuses before prompting when the session block has no holder or no master key is set, so the
// user never types a key that could not be used.
int Logon(bool passwordStdin)
{
    if (!SessionKeyMapping::IsHeld())
        return Fail(kUserError, "the tray agent is not running (the session block has no holder): start Warden "
                                "first");
    MasterKeyStore store;
    store.Open();
    if (!store.HasMasterKey())
        return Fail(kUserError, "no master key is set yet: log on from the tray menu to set one");
    std::u16string key;
    // The typed key is cleared on every return path, including a failed read and a wrong key.
    ScopedWipe wipe(key);
    // A failed read ends the command as a user error with no further message from here.
    if (!ReadSecret("Master key: ", passwordStdin, key))
        return kUserError;
    // A key that does not unlock the store is a user error, exit code 1.
    if (!store.Unlock(key))
        return Fail(kUserError, "Master key is error,please check it and input again");
    store.Close();
    std::cout << "Logged on.\n";
    return kSuccess;
}

// Needs no master key and no vault: it only checks that the session block has a holder and then
// clears it.
int Logoff()
{
    if (!SessionKeyMapping::IsHeld())
        return Fail(kUserError, "the tray agent is not running: nobody is logged on");
    // Failing to clear the block is a vault error (exit code 2), not a user error.
    if (!SessionKeyMapping::Clear())
        return Fail(kVaultError, "the session block could not be cleared");
    std::cout << "Logged off.\n";
    return kSuccess;
}

} // namespace

CliCommand StatusCommand()
{
    return {"status",
            "Show the vault path, whether a master key is set, whether this session is logged on, and the number "
            "of sites.",
            CliCommand::Operand::None, [](CLI::App&) { return std::function<int()>(Status); }};
}

CliCommand LogonCommand()
{
    return {"logon",
            "Log on: unlock the vault with the master key (read from the terminal without echo) and publish the "
            "session key.",
            CliCommand::Operand::None, [](CLI::App& command) {
                // The flag's target lives in a shared_ptr that the returned function captures,
                // because CLI11 fills it while parsing, after this setup lambda has returned, and
                // the command runs later still.
                auto passwordStdin = std::make_shared<bool>(false);
                command.add_flag("--password-stdin", *passwordStdin,
                                 "Read the master key from standard input (one line).");
                return std::function<int()>([passwordStdin] { return Logon(*passwordStdin); });
            }};
}

CliCommand LogoffCommand()
{
    return {"logoff", "Log off: clear the session key, as the tray menu's Log off does.", CliCommand::Operand::None,
            [](CLI::App&) { return std::function<int()>(Logoff); }};
}

} // namespace cli
