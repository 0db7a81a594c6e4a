// The real agent program as the first agent: a second one joins its block, and its end takes the block away.
#include <QProcess>
#include <filesystem>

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

} // namespace
