#pragma once
// A dbus-daemon of the test's own, for a session bus or standing in for the system bus, and a connection of the
// test to it. The daemon ends with the object.
#include <QDBusConnection>
#include <QString>
#include <memory>
#include <string>

#include "tests/helpers/ChildProcess.h"

namespace agent_test {

class PrivateBus {
public:
    explicit PrivateBus(const QString& connectionName)
        : daemon_(std::make_unique<testing_support::ChildProcess>(std::vector<std::string>{
              DBUS_DAEMON_PROGRAM, "--session", "--nofork", "--nopidfile", "--print-address=1"})),
          address_(QString::fromStdString(daemon_->ReadLine())),
          connection_(QDBusConnection::connectToBus(address_, connectionName))
    {
    }
    ~PrivateBus() { QDBusConnection::disconnectFromBus(connection_.name()); }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool IsUp() const { return !address_.isEmpty() && connection_.isConnected(); }
    const QString& Address() const { return address_; }
    QDBusConnection& Connection() { return connection_; }

private:
    std::unique_ptr<testing_support::ChildProcess> daemon_;
    QString address_;
    QDBusConnection connection_;
};

} // namespace agent_test
