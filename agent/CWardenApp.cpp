#include "agent/CWardenApp.h"

#include <QSocketNotifier>
#include <memory>

#include "agent/CWardenDlg.h"
#include "platform/ProcessSafety.h"
#include "ui/CNewMenu.h"

bool CWardenApp::InitInstance()
{
    LoadMenuSettings();
    // Watched before the block exists: a log-out's SIGHUP or a SIGTERM ends the run the normal way, which wipes
    // the session key from the block.
    const int signalPipe = platform::WatchTerminationSignals();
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
