#include "options/CTunerApp.h"

#include "options/CMasterKeyDlg.h"
#include "options/CSecurityDlg.h"
#include "options/CTunerDlg.h"
#include "options/CUserDataDlg.h"
#include "skin/ApplySkin.h"

bool CTunerApp::InitInstance()
{
    // Destroyed in reverse order: the host lets go of the pages first, then the pages go.
    CUserDataDlg userData;
    CMasterKeyDlg masterKey;
    CSecurityDlg security;
    CTunerDlg host(RelativeThemePath());
    host.AddPage(userData, u"User Data");
    host.AddPage(masterKey, u"Master Key Manager");
    host.AddPage(security, u"Security");
    host.SetTitle(u"Orvanta Options");
    host.SetConstantText(u"Orvanta");
    host.SetValidateBeforeChangingPages(true);
    host.DoModal();
    return false;
}
