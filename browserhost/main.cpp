// quickpick-host: the native messaging host of the Orvanta extensions for Chromium, Chrome and Firefox. The
// browser starts it with the messages on stdin and the replies read from stdout; it plays the browser's part
// for the toolbar button library (see ButtonHost.h) and shows the button's menu at the pointer.
//
// The browser ends the host by closing the stream and killing it soon after: the host answers what it has,
// quits at the end of the stream, and keeps no state that a kill could leave half-written.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "browserhost/BrowserIds.h"
#include "browserhost/ButtonHost.h"
#include "browserhost/FrameReader.h"
#include "browserhost/HostMessage.h"
#include "browserhost/MessagePump.h"
#include "platform/MessageStreams.h"
#include "platform/Secure.h"
#include "ui/MessageBox.h"

namespace {

using browserhost::FrameReader;

void Log(const std::string& line)
{
    std::fprintf(stderr, "quickpick-host: %s\n", line.c_str());
}

// The browser names the caller: Chromium passes the extension's origin as the first argument, Firefox the
// host manifest's path and then the add-on's id. The manifests already let in only our two extensions; this
// keeps a host started by anything else from answering.
bool CalledByOurExtension(int argc, char** argv)
{
    const std::string chromiumOrigin = "chrome-extension://" + std::string(browserhost::kChromiumExtensionId) + "/";
    if (argc >= 2 && argv[1] == chromiumOrigin)
        return true;
    return argc >= 3 && argv[2] == browserhost::kFirefoxExtensionId;
}

// The reply to what the reader met, or empty at the end of the stream. `loggable` gets it as the log shows it.
std::string ReplyTo(browserhost::ButtonHost& host, const browserhost::Inbound& item, std::string& loggable)
{
    switch (item.result) {
    case FrameReader::Result::Frame: {
        std::string reply = host.Handle(item.frame);
        loggable = host.LoggableReply();
        return reply;
    }
    case FrameReader::Result::TooLong:
        return browserhost::ErrorReply(browserhost::error::kTooLong,
                                       "The message is longer than " + std::to_string(FrameReader::kMaxFrame) +
                                           " bytes (" + std::to_string(item.length) + ").");
    case FrameReader::Result::ShortRead:
        return browserhost::ErrorReply(browserhost::error::kShortRead, "The stream ended inside a message.");
    case FrameReader::Result::End:
        break;
    }
    return {};
}

// The pointer can only be placed on an X display (on Wayland desktops through XWayland); a test or a headless
// session that asks for Qt's offscreen platform keeps it and gets no menus.
bool ChooseWindowPlatform()
{
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        return false;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // First of all: nothing but our frames may reach the browser's stream. ORVANTA_HOST_LOG names a file for
    // the host's messages, as Firefox shows a host's stderr only in its browser console.
    const auto streams = platform::TakeMessageStreams(qEnvironmentVariable("ORVANTA_HOST_LOG").toStdString());
    if (!streams) {
        Log("cannot set up the message streams");
        return 1;
    }
    if (!CalledByOurExtension(argc, argv)) {
        Log("refused: not started by an Orvanta extension");
        static_cast<void>(platform::WriteAll(
            streams->output, browserhost::EncodeFrame(browserhost::ErrorReply(
                                 browserhost::error::kRefused, "This host answers only the Orvanta extensions."))));
        return 1;
    }
    const bool canShowMenus = ChooseWindowPlatform();
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ui::InstallMessageBox();

    browserhost::BrowserFrame frame; // the browser frame every site reports; never shown
    browserhost::MessagePump pump;
    bool outputClosed = false;
    bool busy = false;
    bool ended = false;
    {
        std::optional<browserhost::ButtonHost> host;
        host.emplace(frame, canShowMenus);

        // Answers every waiting message, in order; returns at once when called from inside a menu's loop.
        auto drain = [&] {
            if (busy)
                return;
            busy = true;
            while (auto item = pump.Pop()) {
                std::string loggable;
                std::string reply = ReplyTo(*host, *item, loggable);
                SecureWipe(item->frame); // a save or release message's frame holds values
                if (!reply.empty()) {
                    Log("reply " + (loggable.empty() ? reply : loggable));
                    std::string frameBytes = browserhost::EncodeFrame(reply);
                    if (!outputClosed && !platform::WriteAll(streams->output, frameBytes))
                        outputClosed = true;
                    SecureWipe(frameBytes);
                    SecureWipe(reply);
                }
                if (item->result == FrameReader::Result::End || item->result == FrameReader::Result::ShortRead)
                    ended = true;
            }
            busy = false;
            if (ended || outputClosed)
                QApplication::quit();
        };

        const int input = streams->input;
        std::thread reader([&pump, &application, &drain, input] {
            FrameReader frames(
                [input](char* buffer, std::size_t size) { return platform::ReadSome(input, buffer, size); });
            for (;;) {
                browserhost::Inbound item;
                item.result = frames.Next(item.frame);
                item.length = frames.LastLength();
                const bool last =
                    item.result == FrameReader::Result::End || item.result == FrameReader::Result::ShortRead;
                pump.Push(std::move(item));
                QMetaObject::invokeMethod(&application, drain, Qt::QueuedConnection);
                if (last)
                    return;
            }
        });
        QApplication::exec();
        if (ended) {
            reader.join();
        } else {
            // The browser stopped reading and is about to close the stream or kill us: the buttons are let go,
            // and the process ends without waiting for the reader, which may be blocked on the stream.
            reader.detach();
            host.reset();
            std::fflush(stderr);
            std::_Exit(0);
        }
    }
    return 0;
}
