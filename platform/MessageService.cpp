/*
 * Routes every message box through one replaceable handler. Without a handler, it prints caption
 * and text to stderr and returns SafeAnswer's choice for the buttons asked.
 */
#include "platform/MessageService.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/Text.h"

namespace platform {

namespace {

std::mutex& HandlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

MessageHandler& Handler()
{
    static MessageHandler handler;
    return handler;
}

} // namespace

// Any box with Cancel answers IDCANCEL, Yes/No answers IDNO, and a lone OK answers IDOK.
int SafeAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
        return IDCANCEL;
    case MsgButtons::YesNo:
        return IDNO;
    case MsgButtons::Ok:
        break;
    }
    return IDOK;
}

void SetMessageHandler(MessageHandler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    Handler() = std::move(handler);
}

int ShowMessage(const MessageRequest& request)
{
    // The handler is copied under the lock and called after the lock is released, so a handler may
    // itself call SetMessageHandler or show another message without deadlocking.
    MessageHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = Handler();
    }
    if (handler)
        return handler(request);
    const std::string line = ToAnsi(request.caption) + ": " + ToAnsi(request.text) + "\n";
    std::fputs(line.c_str(), stderr);
    return SafeAnswer(request.buttons);
}

int ShowMessage(OwnerWindow owner, const std::u16string& text, const std::u16string& caption, MsgIcon icon,
                MsgButtons buttons)
{
    return ShowMessage(MessageRequest{owner, text, caption, icon, buttons});
}

} // namespace platform
