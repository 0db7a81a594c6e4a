/*
 * Puts one value on the clipboard through the platform clipboard class and blocks in a Qt event
 * loop until that class reports the copy finished. A Qt application object is made first, a GUI
 * one only when the clipboard asks for it. Then the clipboard route is checked, termination
 * signals are watched through a pipe, and the copy is made with its delay. A signal arriving on
 * the pipe asks for an immediate clear. The Finished signal ends the loop and tells whether the
 * clipboard still held this copy, which picks the closing line.
 */
#include "cli/ClipSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <iostream>
#include <memory>

#include "cli/CliSupport.h"
#include "core/ClipboardSetting.h"
#include "platform/ProcessSafety.h"
#include "platform/qt/SecretClipboard.h"

namespace cli {
namespace {

// Qt keeps pointers to these for the life of the application.
int gArgc = 1;
char gProgram[] = "orvanta";
char* gArgv[] = {gProgram, nullptr};

// The application object has to outlive the clipboard and the loop in CopyUntilCleared, which
// holds it in a unique pointer for the whole call.
std::unique_ptr<QCoreApplication> MakeApplication()
{
    if (platform::SecretClipboard::WantsGuiApplication())
        return std::make_unique<QGuiApplication>(gArgc, gArgv);
    return std::make_unique<QCoreApplication>(gArgc, gArgv);
}

} // namespace

// For example, ClearDelay(30) returns 30, while ClearDelay(0) returns whatever
// ClipboardSetting::ClearSeconds() gives.
std::uint32_t ClearDelay(std::uint32_t seconds)
{
    return seconds != 0 ? seconds : ClipboardSetting::ClearSeconds();
}

int CopyUntilCleared(const std::u16string& value, const std::string& what, std::uint32_t seconds)
{
    const std::uint32_t delay = ClearDelay(seconds);
    const std::unique_ptr<QCoreApplication> application = MakeApplication();
    // With no route the command ends with exit 1 and the reason the clipboard class gives; nothing
    // has been copied at that point.
    if (platform::SecretClipboard::ChooseRoute() == platform::SecretClipboard::Route::None)
        return Fail(kUserError, platform::SecretClipboard::UnavailableReason());

    // Ctrl+C, a closed terminal or a log-out clear the copy at once instead of leaving it behind.
    const int signalPipe = platform::WatchTerminationSignals();
    platform::SecretClipboard clipboard;
    if (!clipboard.Copy(value, delay))
        return Fail(kUserError, "the clipboard could not be set");
    std::cout << "Copied " << what << " to the clipboard; it clears in " << Seconds(delay) << " (Ctrl+C clears it now)."
              << std::endl;

    QEventLoop loop;
    bool cleared = false;
    // wasOurs is kept in `cleared` for the closing message; quitting the loop is what lets the
    // command return.
    QObject::connect(&clipboard, &platform::SecretClipboard::Finished, &loop, [&](bool wasOurs) {
        cleared = wasOurs;
        loop.quit();
    });
    std::unique_ptr<QSocketNotifier> notifier;
    if (signalPipe >= 0) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, [&] {
            // The pending signal is taken before the clear is asked for. The loop still ends only
            // once Finished arrives, not here.
            static_cast<void>(platform::TakeTerminationSignal());
            clipboard.ClearNow();
        });
    }
    loop.exec();
    // When wasOurs is false, another text replaced the copy and is left in place. Both endings
    // return 0.
    std::cout << (cleared ? "Cleared the clipboard." : "The clipboard holds another text now: left as it is.")
              << std::endl;
    return kSuccess;
}

} // namespace cli
