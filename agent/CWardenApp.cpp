#include "agent/CWardenApp.h"

#include "agent/CWardenDlg.h"
#include "ui/CNewMenu.h"

bool CWardenApp::InitInstance()
{
    LoadMenuSettings();
    CWardenDlg dialog;
    dialog.DoModal();
    // The run is over once the window's loop returns.
    return false;
}

void CWardenApp::LoadMenuSettings()
{
    SetRegistryKey(kRegistryKey);
    // A style the kit does not know leaves its own.
    ui::CNewMenu::SetMenuDrawMode(GetProfileInt(kMenuSection, u"Style", ui::CNewMenu::kInitialStyle));
    ui::CNewMenu::SetSelectDisableMode(GetProfileInt(kMenuSection, u"Selection", 1) != 0);
    ui::CNewMenu::SetGloom(GetProfileInt(kMenuSection, u"Gloom", 1) != 0);
    ui::CNewMenu::SetAcceleratorsDraw(GetProfileInt(kMenuSection, u"AcceleratorsDraw", 1) != 0);
}
