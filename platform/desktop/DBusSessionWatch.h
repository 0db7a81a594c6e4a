#pragma once
// The session watch on Qt D-Bus: the screen savers' ActiveChanged on the session bus; on the system bus logind's
// PrepareForSleep and, once the current session is found, its Lock signal and its LockedHint property.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/DesktopSession.h"

class QDBusPendingCallWatcher;

namespace platform {

class DBusSessionWatch : public QObject, public DesktopSessionWatch {
    Q_OBJECT
public:
    explicit DBusSessionWatch(Handler handler);
    ~DBusSessionWatch() override;

private slots:
    void OnActiveChanged(bool active);
    void OnPrepareForSleep(bool start);
    void OnSessionLock();
    void OnSessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                    const QStringList& invalidated);

private:
    void WatchScreenSavers();
    void WatchLogind();
    // Asks logind for the session: by $XDG_SESSION_ID, then by this process.
    void FindSession(bool byId);
    void OnSessionFound(QDBusPendingCallWatcher* call, bool byId);
    void AskLockedHint();
    void Report(SessionEnd end);

    Handler handler_;
    QString sessionPath_;
};

} // namespace platform
