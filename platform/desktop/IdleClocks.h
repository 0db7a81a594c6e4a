#pragma once
// The three sources of the desktop's idle time, best first; DesktopIdleClock::Open picks the first that works.
#include <QElapsedTimer>
#include <QObject>
#include <memory>

#include "platform/DesktopSession.h"

typedef struct _XDisplay Display;

namespace platform {

// GNOME (X11 and Wayland): org.gnome.Mutter.IdleMonitor on the session bus.
class GnomeIdleClock : public DesktopIdleClock {
public:
    static std::unique_ptr<DesktopIdleClock> Open();
    std::optional<std::chrono::milliseconds> IdleTime() override;
    std::string Source() const override { return "gnome"; }
};

// An X11 display with the screen-saver extension (not a Wayland session, where it sees only X clients' input).
class X11IdleClock : public DesktopIdleClock {
public:
    static std::unique_ptr<DesktopIdleClock> Open();
    ~X11IdleClock() override;
    std::optional<std::chrono::milliseconds> IdleTime() override;
    std::string Source() const override { return "x11"; }

private:
    explicit X11IdleClock(Display* display) : display_(display) {}
    Display* display_; // a connection of our own, closed with the clock
};

// Failing both: the time since the last key, mouse or touch input on this program's own windows.
class OwnInputIdleClock : public QObject, public DesktopIdleClock {
    Q_OBJECT
public:
    OwnInputIdleClock();
    std::optional<std::chrono::milliseconds> IdleTime() override;
    std::string Source() const override { return "own windows"; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QElapsedTimer sinceInput_;
};

} // namespace platform
