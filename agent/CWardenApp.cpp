#include "agent/CWardenApp.h"

#include <QSocketNotifier>
#include <memory>

#include "agent/CWardenDlg.h"
#include "platform/Folders.h"
#include "platform/ProcessSafety.h"
#include "setup/UserInstall.h"
#include "ui/CNewMenu.h"

bool CWardenApp::InitInstance()
{
    EnsureUserInstalled();
    LoadMenuSettings();
    // Watched before the block exists: a log-out's SIGHUP, a SIGTERM, Ctrl+\ or any other signal that would end
    // the process ends the run the normal way, which wipes the session key from the block.
    const int signalPipe = platform::WatchTerminationSignals();
    // A crash cannot end the normal way: its handler zeroes the block before the process goes.
    platform::WipeSharedBlocksOnCrash();
    CWardenDlg dialog;
    std::unique_ptr<QSocketNotifier> notifier;
    if (signalPipe >= 0) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &dialog, [&dialog] {
            if (platform::TakeTerminationSignal() != 0)
                dialog.EndOnSignal();
        });
    }
    if (dialog.DoModal() == ui::IDABORT)
        SetExitCode(kExitNoBlock);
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

void CWardenApp::EnsureUserInstalled()
{
    // Started from a menu, a package or the build folder by a user who never ran orvanta-install: the same step,
    // for the folder this agent is in, so that the vault can be opened. Whatever fails shows when it is opened.
    if (!UserInstall::IsDone())
        (void)UserInstall::Run(platform::ProgramFolder());
}
