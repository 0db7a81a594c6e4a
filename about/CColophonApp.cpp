/*
 * Shows the about dialog modally, then returns false so the run ends.
 */
#include "about/CColophonApp.h"

#include "about/CColophonDlg.h"

bool CColophonApp::InitInstance()
{
    CColophonDlg dialog;
    dialog.DoModal();
    return false;
}
