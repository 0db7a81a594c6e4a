#include "agent/CWardenApp.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <iostream>
#include <memory>

#include "agent/CWardenDlg.h"
#include "platform/CommandChannel.h"
#include "platform/Folders.h"
#include "platform/ProcessSafety.h"
#include "platform/Text.h"
#include "setup/UserInstall.h"
#include "ui/CNewMenu.h"

bool CWardenApp::InitInstance()
{
    const QStringList arguments = QCoreApplication::arguments();
    const auto command =
        WardenCommands::FromArgument(arguments.size() > 1 ? arguments.at(1).toStdString() : std::string());
    if (!command || arguments.size() > 2) {
        std::cerr << kUsage;
        SetExitCode(kExitUsage);
        return false;
    }
    if (HandOver(*command))
        return false;

    EnsureUserInstalled();
    LoadMenuSettings();
    // Watched before the block exists: a log-out's SIGHUP, a SIGTERM, Ctrl+\ or any other signal that would end
    // the process ends the run the normal way, which wipes the session key from the block.
    const int signalPipe = platform::WatchTerminationSignals();
    // A crash cannot end the normal way: its handler zeroes the block before the process goes.
    platform::WipeSharedBlocksOnCrash();
    CWardenDlg dialog;
    // The first start runs a desktop action's command itself, once it is up; a plain start only starts.
    if (*command != WardenCommands::Command::ShowMenu)
        dialog.SetStartCommand(*command);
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

bool CWardenApp::HandOver(WardenCommands::Command command)
{
    const std::string word(WardenCommands::WordOf(command));
    switch (platform::CommandChannel::Send(WardenCommands::kChannelName, word)) {
    case platform::CommandChannel::SendResult::Delivered:
        return true;
    case platform::CommandChannel::SendResult::NoListener:
        return false;
    case platform::CommandChannel::SendResult::Refused:
        break;
    }
    // Not this user's own socket: nothing is said to it, and this start runs as an agent of its own.
    std::cerr << "Warden: the command socket "
              << platform::ToNative(platform::CommandChannel::PathOf(WardenCommands::kChannelName))
              << " is not this user's own; it is left alone\n";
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
