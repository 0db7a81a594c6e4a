// A second start of the agent, as the desktop entry's actions make it ("Warden --edit" and so on): with an agent
// running, the command goes to that agent over the command channel and the second start ends at once; without
// one, the start becomes the agent and runs the command itself. Both agents are the real program, placed in the
// test's program folder so that the tools they start are the stand-ins.
#include <QProcess>
#include <filesystem>

#include "platform/CommandChannel.h"
#include "platform/Text.h"
#include "tests/agent/AgentFixture.h"

namespace {

using agent_test::AgentTest;

const QString kAgent = QStringLiteral(ORVANTA_STANDIN_FOLDER "/Warden");

class HandOverTest : public AgentTest {
protected:
    void TearDown() override
    {
        if (first_.state() != QProcess::NotRunning) {
            first_.kill();
            first_.waitForFinished(10000);
        }
        AgentTest::TearDown();
    }

    static QProcessEnvironment Offscreen()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    // The first agent, up once it listens for commands (its channel's socket is there).
    bool StartFirst(const QStringList& arguments = {})
    {
        first_.setProcessEnvironment(Offscreen());
        first_.start(kAgent, arguments);
        if (!first_.waitForStarted(10000))
            return false;
        const std::string socket = platform::ToNative(platform::CommandChannel::PathOf(WardenCommands::kChannelName));
        testing_support::WaitFor([&] {
            return (BlockReadable() && std::filesystem::exists(socket)) || first_.state() != QProcess::Running;
        });
        return first_.state() == QProcess::Running && std::filesystem::exists(socket);
    }

    // A second start to its end: its exit code, or -1 when it did not end by itself.
    static int RunSecond(const QStringList& arguments, std::string* errors = nullptr)
    {
        QProcess second;
        second.setProcessEnvironment(Offscreen());
        second.start(kAgent, arguments);
        if (!second.waitForFinished(20000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        if (errors)
            *errors = second.readAllStandardError().toStdString();
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    static void Publish()
    {
        std::uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        ASSERT_TRUE(SessionKeyMapping::Publish(key));
    }

    QProcess first_;
};

TEST_F(HandOverTest, EachDesktopActionReachesTheRunningAgent)
{
    ASSERT_TRUE(StartFirst());
    const struct {
        const char* argument;
        const char* started; // the stand-in the agent starts, or nothing
    } cases[] = {
        {"--edit", "Ledger"},
        {"--options", "Tuner"},
        {"--logon", "Unlocker"},
    };
    std::size_t expected = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(RunSecond({QString::fromLatin1(c.argument)}), 0) << c.argument;
        const auto started = Started(++expected);
        ASSERT_EQ(started.size(), expected) << c.argument;
        EXPECT_EQ(started.back(), c.started) << c.argument;
    }

    // Log off: the whole block zero, as the menu's Log off; Logon while logged on starts nothing.
    Publish();
    EXPECT_EQ(RunSecond({QStringLiteral("--logon")}), 0);
    EXPECT_EQ(RunSecond({QStringLiteral("--logoff")}), 0);
    EXPECT_TRUE(testing_support::WaitFor([] { return !SessionKeyMapping::IsLoggedOn(); }));
    EXPECT_EQ(Started(expected).size(), expected) << "Logon while logged on started the logon tool";

    // Without an action: the running agent's menu. The first agent is the one that ran everything.
    EXPECT_EQ(RunSecond({}), 0);
    EXPECT_EQ(first_.state(), QProcess::Running);
}

// No agent yet: the action's start becomes the agent, and runs the command once it is up.
TEST_F(HandOverTest, WithoutARunningAgentTheStartRunsTheCommandItself)
{
    ASSERT_TRUE(StartFirst({QStringLiteral("--edit")}));
    const auto started = Started(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started.front(), "Ledger");
    EXPECT_EQ(first_.state(), QProcess::Running) << "it stays as the agent";
}

TEST_F(HandOverTest, AnUnknownArgumentIsAUsageError)
{
    for (const QStringList& arguments : {QStringList{QStringLiteral("--exit")}, QStringList{QStringLiteral("logon")},
                                         QStringList{QStringLiteral("--edit"), QStringLiteral("--options")}}) {
        std::string errors;
        EXPECT_EQ(RunSecond(arguments, &errors), 2) << arguments.join(u' ').toStdString();
        EXPECT_NE(errors.find("usage: Warden"), std::string::npos) << errors;
    }
    EXPECT_FALSE(BlockReadable()) << "no agent was started";
}

// A socket in the channel's place that is not this user's own: the second start says nothing to it and leaves
// it, and runs as an agent of its own.
TEST_F(HandOverTest, ASocketThatIsNotOwnerOnlyIsNotTalkedTo)
{
    const std::string path = platform::ToNative(platform::CommandChannel::PathOf(WardenCommands::kChannelName));
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    testing_support::WriteFile(path, "");
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::others_read | std::filesystem::perms::others_write);
    first_.setProcessEnvironment(Offscreen());
    first_.start(kAgent, {QStringLiteral("--edit")});
    ASSERT_TRUE(first_.waitForStarted(10000));
    const auto started = Started(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started.front(), "Ledger") << "the start ran the command itself";
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << "the file in the socket's place is left alone";
}

} // namespace
