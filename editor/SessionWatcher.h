#pragma once
// Watches the session block while the editor is open: once nobody is logged on any more (a log-off from the tray
// menu or the command line, the agent's end), sessionEnded() is emitted, once. The block carries no notification,
// so its flag is looked at every second.
#include <QObject>
#include <QTimer>

class SessionWatcher : public QObject {
    Q_OBJECT
public:
    explicit SessionWatcher(QObject* parent = nullptr);

    // Starts watching; the session must be logged on now for the watch to mean anything.
    void Start();
    bool Ended() const { return ended_; }

signals:
    void sessionEnded();

private:
    void Check();

    QTimer timer_;
    bool ended_ = false;
};
