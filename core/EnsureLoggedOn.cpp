#include "core/EnsureLoggedOn.h"

#include "core/LaunchTool.h"
#include "core/MasterKeyStore.h"
#include "core/SessionKeyMapping.h"
#include "platform/Process.h"

bool LogOnIfNeeded()
{
    MasterKeyStore store;
    store.Open(); // creates MK_TB when missing, before the logon tool looks for a master key

    bool loggedOn = SessionKeyMapping::IsLoggedOn();
    if (!loggedOn) {
        // The block is not read again: the logon tool's exit code is its answer.
        int exitCode = platform::kUnreadableExitCode;
        loggedOn = LaunchTool(u"Unlocker.exe", true, exitCode) && exitCode == 0;
    }
    store.Close();
    return loggedOn;
}

bool EnsureLoggedOn(platform::OwnerWindow owner, const std::u16string& caption)
{
    const bool loggedOn = LogOnIfNeeded();
    if (!loggedOn)
        platform::ShowMessage(owner, u"You must input your master key to login. ", caption, platform::MsgIcon::Warning,
                              platform::MsgButtons::Ok);
    return loggedOn;
}
