#pragma once
// The tray agent's application: reads the menu kit's settings, then runs the hidden main window until Exit.
#include "ui/CWinApp.h"

class CWardenApp : public ui::CWinApp {
public:
    static constexpr const char16_t* kRegistryKey = u"Local AppWizard-Generated Applications";
    static constexpr const char16_t* kMenuSection = u"NewMenu";
    // The run ended because the session block could not be created.
    static constexpr int kExitNoBlock = 2;

    bool InitInstance() override;
    // Selects the registry root and hands "Style", "Selection", "Gloom" and "AcceleratorsDraw" to the kit.
    void LoadMenuSettings();
    // The per-user step of orvanta-install (data folder, "SetupPath", "InstallDir" where writable), when this
    // user has not had it.
    static void EnsureUserInstalled();
};
