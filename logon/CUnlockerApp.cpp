#include "logon/CUnlockerApp.h"

#include "core/LaunchTool.h"
#include "core/MasterKeyStore.h"
#include "logon/CUnlockerDlg.h"
#include "platform/MessageService.h"

bool CUnlockerApp::InitInstance()
{
    MasterKeyStore store;
    store.Open();
    // The setup tool's exit code alone says whether a key now exists; the table is not read again.
    int setupExit = kExitNotLoggedOn;
    const bool haveKey = store.HasMasterKey() || (LaunchTool(u"Keysmith.exe", true, setupExit) && setupExit == 0);
    if (!haveKey) {
        platform::ShowMessage(nullptr, u"You must initialize a master key to continue", u"Orvanta Information",
                              platform::MsgIcon::Warning);
        store.Close();
        SetExitCode(kExitNotLoggedOn);
        return false;
    }
    store.Close();

    CUnlockerDlg dlg;
    SetExitCode(dlg.DoModal() == ui::IDOK ? kExitLoggedOn : kExitNotLoggedOn);
    return false;
}
