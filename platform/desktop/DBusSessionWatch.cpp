/*
 * Turns desktop events that end the user's presence into SessionEnd reports for one handler: a
 * screen saver turning active, logind preparing to suspend, and logind locking the current session
 * or setting its LockedHint. The constructor subscribes on both buses. The session path is looked
 * up asynchronously, first by XDG_SESSION_ID and then by process id, and the per-session Lock and
 * PropertiesChanged subscriptions are made only once that path arrives. A bus that is not
 * connected is skipped without a report. Nothing removes duplicates, so the same lock may be
 * reported by more than one route.
 */
#include "platform/desktop/DBusSessionWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <unistd.h>

namespace platform {

namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kLockedHint = QStringLiteral("LockedHint");

// The screen savers that announce the lock on the session bus: the freedesktop one (KDE, LXQt and others),
// GNOME's, and Xfce's.
const char* const kScreenSaverInterfaces[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver",
                                              "org.xfce.ScreenSaver"};

} // namespace

// On this desktop the factory always builds the D-Bus watch.
std::unique_ptr<DesktopSessionWatch> DesktopSessionWatch::Start(Handler handler)
{
    return std::make_unique<DBusSessionWatch>(std::move(handler));
}

DBusSessionWatch::DBusSessionWatch(Handler handler) : handler_(std::move(handler))
{
    WatchScreenSavers();
    WatchLogind();
}

DBusSessionWatch::~DBusSessionWatch() = default;

void DBusSessionWatch::WatchScreenSavers()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Any sender and any path: the screen savers differ in both, and a false "locked" can only end the session.
    for (const char* interfaceName : kScreenSaverInterfaces)
        bus.connect(QString(), QString(), QString::fromLatin1(interfaceName), QStringLiteral("ActiveChanged"), this,
                    SLOT(OnActiveChanged(bool)));
}

void DBusSessionWatch::WatchLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Only logind itself: the bus resolves the name to its owner, so another program on the bus cannot send these.
    bus.connect(kLogindService, kLogindPath, kManagerInterface, QStringLiteral("PrepareForSleep"), this,
                SLOT(OnPrepareForSleep(bool)));
    // When the variable is unset or empty, the first lookup is already by this process's id.
    FindSession(!qEnvironmentVariableIsEmpty("XDG_SESSION_ID"));
}

void DBusSessionWatch::FindSession(bool byId)
{
    QDBusMessage request = byId ? QDBusMessage::createMethodCall(kLogindService, kLogindPath, kManagerInterface,
                                                                 QStringLiteral("GetSession"))
                                : QDBusMessage::createMethodCall(kLogindService, kLogindPath, kManagerInterface,
                                                                 QStringLiteral("GetSessionByPID"));
    if (byId)
        request << qEnvironmentVariable("XDG_SESSION_ID");
    else
        request << static_cast<quint32>(::getpid());
    // The watcher is a child of this object, so a reply still pending when the watch is destroyed
    // goes with it.
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(request), this);
    connect(call, &QDBusPendingCallWatcher::finished, this,
            [this, byId](QDBusPendingCallWatcher* finished) { OnSessionFound(finished, byId); });
}

void DBusSessionWatch::OnSessionFound(QDBusPendingCallWatcher* call, bool byId)
{
    // It is deleted later rather than at once because the watcher is still emitting its finished
    // signal.
    call->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        // A session id logind does not know (a nested or a container session): this process's session.
        if (byId)
            FindSession(false);
        return;
    }
    // Kept for AskLockedHint, which later asks the same session object.
    sessionPath_ = reply.value().path();
    QDBusConnection bus = QDBusConnection::systemBus();
    bus.connect(kLogindService, sessionPath_, kSessionInterface, QStringLiteral("Lock"), this, SLOT(OnSessionLock()));
    bus.connect(kLogindService, sessionPath_, kPropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(OnSessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void DBusSessionWatch::OnActiveChanged(bool active)
{
    // Only the switch to active counts; the screen saver turning off reports nothing.
    if (active)
        Report(SessionEnd::ScreenLocked);
}

void DBusSessionWatch::OnPrepareForSleep(bool start)
{
    // false comes after the resume.
    if (start)
        Report(SessionEnd::Suspending);
}

void DBusSessionWatch::OnSessionLock()
{
    Report(SessionEnd::SessionLocked);
}

void DBusSessionWatch::OnSessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                                  const QStringList& invalidated)
{
    if (interfaceName != kSessionInterface)
        return;
    // PropertiesChanged either carries the new value or only names the property as invalidated. In
    // the second case the value has to be read with a separate Get.
    if (const auto hint = changed.constFind(kLockedHint); hint != changed.constEnd()) {
        // A hint turning false, which is an unlock, is not reported.
        if (hint->toBool())
            Report(SessionEnd::SessionLocked);
    } else if (invalidated.contains(kLockedHint)) {
        AskLockedHint();
    }
}

void DBusSessionWatch::AskLockedHint()
{
    QDBusMessage request =
        QDBusMessage::createMethodCall(kLogindService, sessionPath_, kPropertiesInterface, QStringLiteral("Get"));
    // Properties.Get takes the interface name, then the property name; the value comes back
    // wrapped in a variant.
    request << kSessionInterface << kLockedHint;
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(request), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        // An error reply, or a hint that is false, reports nothing.
        if (!reply.isError() && reply.value().variant().toBool())
            Report(SessionEnd::SessionLocked);
    });
}

void DBusSessionWatch::Report(SessionEnd end)
{
    // With an empty handler, every report does nothing.
    if (handler_)
        handler_(end);
}

} // namespace platform
