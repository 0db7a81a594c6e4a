/*
 * Implements two of the desktop idle-time sources and the choice among them: GNOME's Mutter idle
 * monitor, asked synchronously over the session bus, and a fallback that measures the time since
 * input reached this program's own windows. Open tries GNOME, then X11, then own input. The last
 * of these is always built, so Open never returns null.
 */
#include "platform/desktop/IdleClocks.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QEvent>

namespace platform {

namespace {

const QString kMutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
// The monitor answers at once; a desktop that hangs must not hold the agent.
constexpr int kCallLimitMs = 1000;

} // namespace

std::unique_ptr<DesktopIdleClock> DesktopIdleClock::Open()
{
    if (auto clock = GnomeIdleClock::Open())
        return clock;
    if (auto clock = X11IdleClock::Open())
        return clock;
    return std::make_unique<OwnInputIdleClock>();
}

std::unique_ptr<DesktopIdleClock> GnomeIdleClock::Open()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The name is checked once up front, so that this clock is not chosen on a desktop where every
    // call would fail.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kMutterService))
        return nullptr;
    return std::make_unique<GnomeIdleClock>();
}

std::optional<std::chrono::milliseconds> GnomeIdleClock::IdleTime()
{
    const QDBusMessage request =
        QDBusMessage::createMethodCall(kMutterService, QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                                       kMutterService, QStringLiteral("GetIdletime"));
    // This blocks the calling thread for up to kCallLimitMs. A timeout or an error reply gives
    // nullopt, not zero.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(request, QDBus::Block, kCallLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    // The value is taken as milliseconds; toULongLong fails when the reply holds something that is
    // not a number.
    const qulonglong idle = reply.arguments().constFirst().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(idle));
}

OwnInputIdleClock::OwnInputIdleClock()
{
    // Started at construction, so until the first input the idle time counts from the clock's
    // creation.
    sinceInput_.start();
    // Without an application object no filter is installed, and the idle time only grows.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

std::optional<std::chrono::milliseconds> OwnInputIdleClock::IdleTime()
{
    return std::chrono::milliseconds(sinceInput_.elapsed());
}

bool OwnInputIdleClock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        sinceInput_.restart();
        break;
    default:
        break;
    }
    // The filter only watches: the base class returns false, so every event still reaches its
    // target.
    return QObject::eventFilter(watched, event);
}

} // namespace platform
