/*
 * InitInstance returns false in every case, both when the logon is refused and after the modal
 * editor closes.
 */
#include "editor/CLedgerApp.h"

#include "core/EnsureLoggedOn.h"
#include "editor/CLedgerDlg.h"

bool CLedgerApp::InitInstance()
{
    if (!EnsureLoggedOn(nullptr, kEditorLogonCaption))
        return false;
    SetRegistryKey(u"Local AppWizard-Generated Applications");
    CLedgerDlg dlg;
    dlg.DoModal();
    return false;
}
