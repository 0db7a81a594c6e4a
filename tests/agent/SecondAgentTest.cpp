// The real agent program as the first agent: a second one joins its block, and its end takes the block away,
// also when the end is a signal.
#include <QProcess>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "platform/Text.h"
#include "tests/agent/AgentFixture.h"

namespace {

using agent_test::AgentTest;

class SecondAgentTest : public AgentTest {
protected:
    void TearDown() override
    {
        if (warden_.state() != QProcess::NotRunning) {
            warden_.kill();
            warden_.waitForFinished(5000);
        }
        AgentTest::TearDown();
    }
    // Starts Warden (offscreen it has no tray and runs on without an icon) and waits for the end of its start-up:
    // the block, then the vault with its table written (the file is empty until then).
    bool StartWarden()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        warden_.setProcessEnvironment(environment);
        warden_.start(QStringLiteral(WARDEN_PROGRAM), {});
        if (!warden_.waitForStarted(5000))
            return false;
        bool ready = false;
        testing_support::WaitFor([&] {
            std::error_code error;
            ready = BlockReadable() && std::filesystem::file_size(home_.VaultFile(), error) > 0 && !error;
            return ready || warden_.state() != QProcess::Running;
        });
        return ready;
    }
    // The block file's bytes as they lie on disk (readers would refuse a block without its creator).
    static std::string BlockFileBytes()
    {
        return testing_support::ReadFile(platform::ToNative(platform::SharedBlock::PathOf(SessionKeyMapping::kName)));
    }
    static void PublishTestKey()
    {
        std::uint8_t key[16];
        for (int i = 0; i < 16; ++i)
            key[i] = static_cast<std::uint8_t>(i * 13 + 1);
        ASSERT_TRUE(SessionKeyMapping::Publish(key));
        ASSERT_TRUE(SessionKeyMapping::IsLoggedOn());
    }
    QProcess warden_;
};

TEST_F(SecondAgentTest, ASecondAgentKeepsTheLogonOfTheFirst)
{
    ASSERT_TRUE(StartWarden());
    std::uint8_t key[16];
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<std::uint8_t>(i * 13 + 1);
    ASSERT_TRUE(SessionKeyMapping::Publish(key));

    std::uint8_t seen[16] = {};
    std::uint8_t flag = 0;
    {
        CWardenDlg second;
        RunWith(second, [&] {
            flag = SessionKeyMapping::ReadSessionKey(seen);
            second.OnCommand(CWardenDlg::ID_EXIT);
        });
    }
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(std::equal(key, key + 16, seen));
    // The second agent is gone; the first still holds the block and the key.
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());

    warden_.terminate();
    ASSERT_TRUE(warden_.waitForFinished(10000));
    EXPECT_FALSE(BlockReadable());
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
}

// A log-out (SIGHUP), a kill (SIGTERM) or Ctrl+C (SIGINT) ends the agent the normal way: the session key leaves
// the block before the process goes, and the process still ends by that signal.
TEST_F(SecondAgentTest, ATerminationSignalWipesTheBlock)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ASSERT_TRUE(StartWarden()) << signal;
        PublishTestKey();
        ASSERT_EQ(::kill(static_cast<pid_t>(warden_.processId()), signal), 0);
        ASSERT_TRUE(warden_.waitForFinished(20000)) << signal;
        EXPECT_EQ(warden_.exitStatus(), QProcess::CrashExit) << "ended by the signal " << signal;
        EXPECT_EQ(BlockFileBytes(), std::string(SessionKeyMapping::kSize, '\0')) << signal;
    }
}

// Every other signal whose default would end the agent does so the normal way too, and a crash zeroes the block
// before the process goes: Ctrl+\ in the terminal it was started from, a stray SIGUSR1, an abort, a fault.
TEST_F(SecondAgentTest, EverySignalThatWouldEndItWipesTheBlockFirst)
{
    const int endings[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGRTMIN,
                           SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGSYS};
    for (const int signal : endings) {
        ASSERT_TRUE(StartWarden()) << strsignal(signal);
        PublishTestKey();
        ASSERT_EQ(::kill(static_cast<pid_t>(warden_.processId()), signal), 0);
        ASSERT_TRUE(warden_.waitForFinished(20000)) << strsignal(signal);
        EXPECT_EQ(warden_.exitStatus(), QProcess::CrashExit) << "ended by " << strsignal(signal);
        EXPECT_EQ(BlockFileBytes(), std::string(SessionKeyMapping::kSize, '\0')) << strsignal(signal);
    }
}

// Every program of the suite starts with core files off: the typed key must never reach a core file.
TEST_F(SecondAgentTest, TheAgentRunsWithoutCoreFiles)
{
    ASSERT_TRUE(StartWarden());
    std::istringstream limits(testing_support::ReadFile("/proc/" + std::to_string(warden_.processId()) + "/limits"));
    std::string line;
    bool found = false;
    while (std::getline(limits, line)) {
        if (line.rfind("Max core file size", 0) != 0)
            continue;
        found = true;
        std::istringstream fields(line.substr(std::string("Max core file size").size()));
        std::string soft, hard;
        fields >> soft >> hard;
        EXPECT_EQ(soft, "0");
        EXPECT_EQ(hard, "0");
    }
    EXPECT_TRUE(found);
}

} // namespace
