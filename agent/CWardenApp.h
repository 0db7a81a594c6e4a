#pragma once
// The tray agent's application: reads the menu kit's settings, then runs the hidden main window until Exit.
#include "agent/WardenCommands.h"
#include "ui/CWinApp.h"

class CWardenApp : public ui::CWinApp {
public:
    static constexpr const char16_t* kRegistryKey = u"Local AppWizard-Generated Applications";
    static constexpr const char16_t* kMenuSection = u"NewMenu";
    // The run ended because the session block could not be created.
    static constexpr int kExitNoBlock = 2;
    // An argument that is not one of the desktop actions'.
    static constexpr int kExitUsage = 2;
    static constexpr const char* kUsage =
        "usage: Warden [--logon | --logoff | --edit | --options]\n"
        "  With an agent running, the command (without one: its menu) goes to that agent; otherwise this start\n"
        "  becomes the agent and runs the command once it is up.\n";

    bool InitInstance() override;
    // Selects the registry root and hands "Style", "Selection", "Gloom" and "AcceleratorsDraw" to the kit.
    void LoadMenuSettings();
    // Hands the command to an agent that runs already; true when it took it.
    static bool HandOver(WardenCommands::Command command);
    // The per-user step of orvanta-install (data folder, "SetupPath", "InstallDir" where writable), when this
    // user has not had it.
    static void EnsureUserInstalled();
};
