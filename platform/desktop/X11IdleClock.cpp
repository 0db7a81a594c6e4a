// Apart from the other clocks: Xlib's macros (KeyPress, Bool, ...) clash with Qt's names.
#include <QtGlobal>
#include <memory>

#include "platform/desktop/IdleClocks.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace platform {

namespace {

// XDG_SESSION_TYPE decides when it says wayland. Otherwise a session with a Wayland display and no
// X display counts as Wayland.
bool IsWaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") ||
           (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
}

} // namespace

std::unique_ptr<DesktopIdleClock> X11IdleClock::Open()
{
    // DISPLAY can also be set under Wayland (for X clients), so its presence alone is not enough.
    if (IsWaylandSession() || qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    // The display is closed by hand on this path, because no clock owns it yet.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<DesktopIdleClock>(new X11IdleClock(display));
}

X11IdleClock::~X11IdleClock()
{
    XCloseDisplay(display_);
}

std::optional<std::chrono::milliseconds> X11IdleClock::IdleTime()
{
    // XFree releases the info structure on every return path.
    std::unique_ptr<XScreenSaverInfo, int (*)(void*)> info(XScreenSaverAllocInfo(), XFree);
    if (!info || !XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info.get()))
        return std::nullopt;
    // The extension's idle field is already in milliseconds.
    return std::chrono::milliseconds(info->idle);
}

} // namespace platform
