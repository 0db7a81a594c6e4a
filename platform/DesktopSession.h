#pragma once
// What the desktop says about the user's session going out of reach: the screen locking, the session being
// locked, the computer about to suspend; and how long the desktop has had no input. Watched on the session bus
// (the screen savers' ActiveChanged) and the system bus (logind's PrepareForSleep, the current session's Lock
// signal and LockedHint property). A bus or a service that is not there is not an error: it is not watched.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class SessionEnd { ScreenLocked, SessionLocked, Suspending };

class DesktopSessionWatch {
public:
    using Handler = std::function<void(SessionEnd)>;
    // Starts watching at once; the handler runs on the thread of the program's event loop. Needs a running
    // Qt application.
    static std::unique_ptr<DesktopSessionWatch> Start(Handler handler);
    virtual ~DesktopSessionWatch() = default;
};

// The time since the last input on the whole desktop, from the best source there is: GNOME's idle monitor on
// the session bus, else the X screen-saver extension of an X11 display, else the input of the program's own
// windows. Needs a running Qt application.
class DesktopIdleClock {
public:
    static std::unique_ptr<DesktopIdleClock> Open();
    virtual ~DesktopIdleClock() = default;
    // nothing when the source cannot answer now
    virtual std::optional<std::chrono::milliseconds> IdleTime() = 0;
    // "gnome", "x11" or "own windows", for the README's table and for tests
    virtual std::string Source() const = 0;
};

} // namespace platform
