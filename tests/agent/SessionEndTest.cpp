// The real agent ends the session by itself when the desktop says the session goes out of reach: on a private
// session bus the screen savers' ActiveChanged, on a second private bus standing in for the system bus a
// stand-in logind (PrepareForSleep, the session's Lock signal and LockedHint property).
#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <functional>

#include "core/SecuritySettings.h"
#include "platform/Registry.h"
#include "tests/agent/AgentFixture.h"
#include "tests/agent/PrivateBus.h"

namespace {

using agent_test::AgentTest;
using agent_test::PrivateBus;

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kSessionId = QStringLiteral("c7");
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

// logind as far as the agent asks it: the session by id or by process, and the session's LockedHint.
class StandInLogind : public QDBusVirtualObject {
public:
    std::atomic<int> lookups{0};
    std::atomic<int> hintQueries{0};
    std::atomic<bool> lockedHint{false};

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == kManager && (message.member() == QStringLiteral("GetSession") ||
                                                message.member() == QStringLiteral("GetSessionByPID"))) {
            if (message.member() == QStringLiteral("GetSession") &&
                message.arguments().value(0).toString() != kSessionId) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                                         QStringLiteral("no such session")));
                return true;
            }
            ++lookups;
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kSessionPath))));
            return true;
        }
        if (message.path() == kSessionPath && message.interface() == kProperties &&
            message.member() == QStringLiteral("Get")) {
            ++hintQueries;
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(lockedHint.load()))));
            return true;
        }
        return false;
    }
    QString introspect(const QString&) const override { return QString(); }
};

// One way the desktop says the session goes out of reach, or a way that must not end it.
struct Event {
    const char* name;
    bool systemBus;
    QString path, interfaceName, member;
    QVariantList arguments;
};

QVariantList ActiveChanged(bool active)
{
    return {QVariant(active)};
}

QVariantList HintChanged(const QVariantMap& changed, const QStringList& invalidated)
{
    return {QVariant(kSession), QVariant(changed), QVariant(invalidated)};
}

const std::vector<Event>& EndingEvents()
{
    static const std::vector<Event> events = {
        {"freedesktop screen saver locks", false, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
         "ActiveChanged", ActiveChanged(true)},
        {"GNOME screen saver locks", false, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged",
         ActiveChanged(true)},
        {"Xfce screen saver locks", false, "/org/xfce/ScreenSaver", "org.xfce.ScreenSaver", "ActiveChanged",
         ActiveChanged(true)},
        {"before suspend", true, kLogindPath, kManager, "PrepareForSleep", {QVariant(true)}},
        {"the session's Lock", true, kSessionPath, kSession, "Lock", {}},
        {"LockedHint true", true, kSessionPath, kProperties, "PropertiesChanged",
         HintChanged({{QStringLiteral("LockedHint"), QVariant(true)}}, {})},
    };
    return events;
}

const std::vector<Event>& HarmlessEvents()
{
    static const std::vector<Event> events = {
        {"freedesktop screen saver unlocks", false, "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
         "ActiveChanged", ActiveChanged(false)},
        {"GNOME screen saver unlocks", false, "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged",
         ActiveChanged(false)},
        {"Xfce screen saver unlocks", false, "/org/xfce/ScreenSaver", "org.xfce.ScreenSaver", "ActiveChanged",
         ActiveChanged(false)},
        {"after resume", true, kLogindPath, kManager, "PrepareForSleep", {QVariant(false)}},
        {"LockedHint false", true, kSessionPath, kProperties, "PropertiesChanged",
         HintChanged({{QStringLiteral("LockedHint"), QVariant(false)}}, {})},
        {"another property", true, kSessionPath, kProperties, "PropertiesChanged",
         HintChanged({{QStringLiteral("Active"), QVariant(true)}}, {})},
    };
    return events;
}

class SessionEndTest : public AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        ASSERT_TRUE(session_.IsUp());
        ASSERT_TRUE(system_.IsUp());
        ASSERT_TRUE(system_.Connection().registerVirtualObject(kLogindPath, &logind_, QDBusConnection::SubPath));
        ASSERT_TRUE(system_.Connection().registerService(kLogind));
    }
    void TearDown() override
    {
        if (warden_.state() != QProcess::NotRunning) {
            warden_.kill();
            warden_.waitForFinished(10000);
        }
        system_.Connection().unregisterObject(kLogindPath, QDBusConnection::UnregisterTree);
        AgentTest::TearDown();
    }

    // The real agent on the two private buses, up once its block and vault are there and logind was asked for
    // the session.
    bool StartWarden()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_.Address());
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), system_.Address());
        environment.insert(QStringLiteral("XDG_SESSION_ID"), kSessionId);
        warden_.setProcessEnvironment(environment);
        warden_.start(QStringLiteral(WARDEN_PROGRAM), {});
        if (!warden_.waitForStarted(10000))
            return false;
        return AwaitEvents([&] {
                   std::error_code error;
                   return (BlockReadable() && std::filesystem::file_size(home_.VaultFile(), error) > 0 && !error &&
                           logind_.lookups > 0) ||
                          warden_.state() != QProcess::Running;
               }) &&
               warden_.state() == QProcess::Running;
    }

    // Polls while the test's own buses deliver (the stand-in logind answers from this thread's loop).
    static bool AwaitEvents(const std::function<bool()>& condition, const std::function<void()>& between = {})
    {
        return testing_support::WaitFor(condition, testing_support::kWaitLimit, [&] {
            if (between)
                between();
            QTest::qWait(20);
        });
    }

    void Send(const Event& event)
    {
        QDBusMessage signal = QDBusMessage::createSignal(event.path, event.interfaceName, event.member);
        signal.setArguments(event.arguments);
        (event.systemBus ? system_ : session_).Connection().send(signal);
    }

    static void Publish()
    {
        std::uint8_t key[16];
        for (int i = 0; i < 16; ++i)
            key[i] = static_cast<std::uint8_t>(0xA0 + i);
        ASSERT_TRUE(SessionKeyMapping::Publish(key));
        ASSERT_TRUE(SessionKeyMapping::IsLoggedOn());
    }

    // Log-off as the menu does it: not only the flag, the whole block zero.
    static bool BlockAllZero()
    {
        auto block = platform::SharedBlock::Open(SessionKeyMapping::kName, SessionKeyMapping::kSize);
        return block &&
               std::all_of(block->data(), block->data() + block->size(), [](std::uint8_t b) { return b == 0; });
    }

    // Until the agent has handled everything sent to it so far on both buses: a ping on the session bus (the
    // agent's connection has read all before it), then a LockedHint made invalid on the system bus, which
    // the agent answers by asking logind; the agent's loop handles its events in order of arrival. Sent
    // again while unanswered: the agent may still be setting up its watch.
    void AwaitAgentCaughtUp()
    {
        const QString agent = AgentOnSessionBus();
        ASSERT_FALSE(agent.isEmpty());
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            agent, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        ASSERT_EQ(session_.Connection().call(ping).type(), QDBusMessage::ReplyMessage);
        logind_.lockedHint = false;
        const int before = logind_.hintQueries;
        const Event invalidated{"LockedHint invalidated",
                                true,
                                kSessionPath,
                                kProperties,
                                "PropertiesChanged",
                                HintChanged({}, {QStringLiteral("LockedHint")})};
        int polls = 0;
        ASSERT_TRUE(AwaitEvents([&] { return logind_.hintQueries > before; },
                                [&] {
                                    if (polls++ % 10 == 0)
                                        Send(invalidated);
                                }));
    }

    QString AgentOnSessionBus()
    {
        QString found;
        AwaitEvents([&] {
            for (const QString& name : session_.Connection().interface()->registeredServiceNames().value()) {
                if (name.startsWith(u':') &&
                    session_.Connection().interface()->servicePid(name).value() == warden_.processId())
                    found = name;
            }
            return !found.isEmpty();
        });
        return found;
    }

    // Sends the event (again, while the agent may still be setting up) until the block is all zero.
    bool AwaitLogoffBy(const Event& event)
    {
        int polls = 0;
        return AwaitEvents([] { return !SessionKeyMapping::IsLoggedOn() && BlockAllZero(); },
                           [&] {
                               if (polls++ % 10 == 0)
                                   Send(event);
                           });
    }

    static void SetSettings(bool onLock, bool onSuspend)
    {
        SecuritySettings settings;
        settings.logoffOnLock = onLock;
        settings.logoffOnSuspend = onSuspend;
        ASSERT_TRUE(settings.Write());
    }

    PrivateBus session_{QStringLiteral("test-session-bus")};
    PrivateBus system_{QStringLiteral("test-system-bus")};
    StandInLogind logind_;
    QProcess warden_;
};

TEST_F(SessionEndTest, EachLockAndSuspendSignalLogsOff)
{
    ASSERT_TRUE(StartWarden());
    for (const Event& event : EndingEvents()) {
        Publish();
        EXPECT_TRUE(AwaitLogoffBy(event)) << event.name;
    }
    // LockedHint made invalid and then read as true.
    Publish();
    logind_.lockedHint = true;
    EXPECT_TRUE(AwaitLogoffBy({"LockedHint invalidated, read true", true, kSessionPath, kProperties,
                               "PropertiesChanged", HintChanged({}, {QStringLiteral("LockedHint")})}));
    EXPECT_EQ(warden_.state(), QProcess::Running) << "the agent runs on, logged off";
}

TEST_F(SessionEndTest, UnlockResumeAndOtherPropertiesKeepTheSession)
{
    ASSERT_TRUE(StartWarden());
    AwaitAgentCaughtUp();
    Publish();
    for (const Event& event : HarmlessEvents())
        Send(event);
    AwaitAgentCaughtUp();
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
    // The same agent does end the session on a lock: the harmless events did reach a working watch.
    EXPECT_TRUE(AwaitLogoffBy(EndingEvents().front()));
}

// The user's settings turn the log-off on lock and before suspend off; they are read at each event.
TEST_F(SessionEndTest, SettingsOffKeepTheSession)
{
    SetSettings(false, false);
    ASSERT_TRUE(StartWarden());
    AwaitAgentCaughtUp();
    Publish();
    for (const Event& event : EndingEvents())
        Send(event);
    AwaitAgentCaughtUp();
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());

    SetSettings(false, true);
    EXPECT_TRUE(AwaitLogoffBy(EndingEvents()[3])) << "before suspend, turned on while the agent runs";
    Publish();
    for (const Event& event : EndingEvents())
        if (!event.systemBus || event.member != "PrepareForSleep")
            Send(event);
    AwaitAgentCaughtUp();
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn()) << "the locks are still off";
}

// Without any bus (no session bus address, a system bus address that leads nowhere) the agent runs as before.
TEST_F(SessionEndTest, NoBusIsNoError)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + QString::fromStdString(home_.Root() + "/no-bus"));
    warden_.setProcessEnvironment(environment);
    warden_.start(QStringLiteral(WARDEN_PROGRAM), {});
    ASSERT_TRUE(warden_.waitForStarted(10000));
    ASSERT_TRUE(AwaitEvents([&] { return BlockReadable() || warden_.state() != QProcess::Running; }));
    Publish();
    EXPECT_EQ(warden_.state(), QProcess::Running) << warden_.readAllStandardError().toStdString();
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
}

} // namespace
