// On a desktop whose tray speaks the StatusNotifierItem protocol, the real agent's icon is such an item: with a
// stand-in org.kde.StatusNotifierWatcher on a private session bus and the agent on an Xvfb display of its own,
// the agent registers its item, whose tip says "Orvanta", and after a screen lock "Orvanta - logged off".
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "core/SessionKeyMapping.h"
#include "platform/SharedBlock.h"
#include "tests/agent/PrivateBus.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"

namespace {

// The watcher a desktop's panel runs, as far as the tray icon asks it.
class StandInWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ IsStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ RegisteredStatusNotifierItems)
public:
    // Answers true on every call, so any client that checks for a host before registering its item
    // sees one here.
    bool IsStatusNotifierHostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }
    QStringList RegisteredStatusNotifierItems() const { return items; }

    // Both lists grow together, one entry per registration: items gets the service argument as
    // passed, senders the unique bus name of the caller. The test later matches the first entry of
    // each.
    QStringList items; // as the items named themselves
    QStringList senders;

public slots:
    // QtDBus fills the trailing QDBusMessage with the incoming call; it is not part of the D-Bus
    // signature, so the exported method still takes one string. message.service() is the caller's
    // unique connection name, not the name it registered.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        items << service;
        senders << message.service();
    }
    // Accepted so the call does not fail, and otherwise ignored.
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    // Declared only so ExportAllSignals lists them in the exported interface; nothing in this
    // class emits them.
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();
};

// The item's ToolTip property: (icon name, images, title, text).
QString ToolTipOf(QDBusConnection& bus, const QString& service)
{
    // Properties.Get on the item's fixed object path returns the property wrapped in a variant.
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("ToolTip");
    const QDBusMessage reply = bus.call(get);
    // An error reply, for example when the item has gone, yields an empty string, so the
    // contains() checks fail and Await simply polls again.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QString();
    // The variant holds a D-Bus structure of icon name, image array, title and text; two
    // unwrappings reach the QDBusArgument that is then read field by field.
    const QDBusArgument argument =
        reply.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusArgument>();
    QString iconName, title, text;
    argument.beginStructure();
    argument >> iconName;
    // The image array has to be read through even though its pixels are thrown away, because
    // QDBusArgument reads in sequence and the title and text come after it.
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0, height = 0;
        QByteArray pixels;
        argument.beginStructure();
        argument >> width >> height >> pixels;
        argument.endStructure();
    }
    argument.endArray();
    argument >> title >> text;
    argument.endStructure();
    // Title and text are joined with no separator, so callers test with contains() and pass
    // whichever of the two fields carries the phrase.
    return title + text;
}

bool Await(const std::function<bool()>& condition)
{
    // QTest::qWait processes events while it sleeps 20 ms per round, so the watcher's D-Bus slots
    // run during the wait.
    return testing_support::WaitFor(condition, testing_support::kWaitLimit, [] { QTest::qWait(20); });
}

TEST(StatusNotifierTest, TheAgentsIconIsAStatusNotifierItemWhereAWatcherRuns)
{
    testing_support::TempHome home;
    // With -displayfd 1, Xvfb writes the display number it chose to standard output once it is
    // ready, so the first line read is that number.
    testing_support::ChildProcess xvfb(
        {XVFB_PROGRAM, "-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    const std::string display = xvfb.ReadLine();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    agent_test::PrivateBus session(QStringLiteral("test-session-bus"));
    ASSERT_TRUE(session.IsUp());
    StandInWatcher watcher;
    // The object is exported before the well-known name is claimed, so a client that sees the name
    // appear already finds the watcher at its path.
    ASSERT_TRUE(session.Connection().registerObject(
        QStringLiteral("/StatusNotifierWatcher"), &watcher,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(session.Connection().registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    QProcess warden;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The copied environment may carry the offscreen platform that TestMain sets, so xcb and the
    // Xvfb display are set explicitly for the agent.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromStdString(display));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.Address());
    // The system bus address points at a path in the temporary home that nothing in this test
    // listens on.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + QString::fromStdString(home.Root() + "/no-bus"));
    warden.setProcessEnvironment(environment);
    warden.start(QStringLiteral(WARDEN_PROGRAM), {});
    ASSERT_TRUE(warden.waitForStarted(10000));

    // The wait also ends when the agent exits, so a crash is reported straight away, with its
    // standard error, instead of after the full limit.
    ASSERT_TRUE(Await([&] { return !watcher.items.isEmpty() || warden.state() != QProcess::Running; }))
        << "the agent registered no item";
    ASSERT_EQ(warden.state(), QProcess::Running) << warden.readAllStandardError().toStdString();
    ASSERT_EQ(watcher.items.size(), 1);
    // The item is the agent's: the name it gave is one the agent owns on the bus.
    const QString item = watcher.items.constFirst();
    // The registered name must be owned by the connection that made the call, and that connection
    // must belong to the agent's process. This ties the item to the agent and not to some other
    // client on the bus.
    EXPECT_EQ(session.Connection().interface()->serviceOwner(item).value(), watcher.senders.constFirst());
    EXPECT_EQ(session.Connection().interface()->servicePid(item).value(), warden.processId());
    EXPECT_TRUE(ToolTipOf(session.Connection(), item).contains(QStringLiteral("Orvanta")));

    // Logged on, then the screen locks: the block is zeroed and the icon's tip says so.
    ASSERT_TRUE(Await(
        [] { return platform::SharedBlock::Open(SessionKeyMapping::kName, SessionKeyMapping::kSize) != nullptr; }));
    std::uint8_t key[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(SessionKeyMapping::Publish(key));
    // Counts Await rounds. ActiveChanged(true) goes out on round 0 and every tenth round after it,
    // roughly every 200 ms, so a signal sent before the agent was listening is repeated.
    int polls = 0;
    EXPECT_TRUE(Await([&] {
        if (polls++ % 10 == 0) {
            QDBusMessage lock = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                           QStringLiteral("org.freedesktop.ScreenSaver"),
                                                           QStringLiteral("ActiveChanged"));
            lock << true;
            session.Connection().send(lock);
        }
        // The lock counts as seen only when the agent has cleared the shared block; the tooltip is
        // checked after that.
        return !SessionKeyMapping::IsLoggedOn();
    }));
    EXPECT_TRUE(Await([&] {
        return ToolTipOf(session.Connection(), item).contains(QStringLiteral("Orvanta - logged off"));
    })) << ToolTipOf(session.Connection(), item).toStdString();

    // The agent is killed rather than asked to exit, and waitForFinished reaps it before the scope
    // ends.
    warden.kill();
    warden.waitForFinished(10000);
}

} // namespace

#include "StatusNotifierTest.moc"
