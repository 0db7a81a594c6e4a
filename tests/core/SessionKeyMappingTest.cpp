/*
 * Exercises SessionKeyMapping against a shared block held by another process, using helper
 * programs that hold, read or write the block by name. StartAgent starts a holder and waits for it
 * to report ready before the test goes on; ReadElsewhere prints the block's first bytes as hex
 * from a separate process. The tests cover calls with no holder, publish and clear as seen across
 * processes, the created file's mode and size, a holder that is killed, and reads that race with
 * repeated logons and log-offs in another process.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <sys/stat.h>
#include <thread>

#include "core/SessionKeyMapping.h"
#include "core/VaultPaths.h"
#include "platform/Text.h"
#include "tests/helpers/ChildProcess.h"
#include "tests/helpers/TempHome.h"

namespace {

using testing_support::ChildProcess;
using testing_support::HelperPath;
using testing_support::RunToEnd;
using testing_support::TempHome;

using Key = std::array<std::uint8_t, 16>;
const Key kKey = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
// The helper programs take the block name as a narrow string argument.
const std::string kName = platform::ToAnsi(SessionKeyMapping::kName);

// The tray agent's part, played by a process of its own.
class SessionBlock : public ::testing::Test {
protected:
    TempHome home;

    std::unique_ptr<ChildProcess> StartAgent()
    {
        // 1024 is the block size the helpers use, the same size the file check expects.
        auto agent = std::make_unique<ChildProcess>(
            std::vector<std::string>{HelperPath("platform_helper"), "hold", kName, "1024"});
        // Waiting for "ready" guarantees the block exists before the test touches it.
        EXPECT_EQ(agent->ReadLine(), "ready");
        return agent;
    }

    // What another program sees in the first `count` bytes.
    static std::string ReadElsewhere(int count)
    {
        return RunToEnd({HelperPath("platform_helper"), "read", kName, "1024", std::to_string(count)}).output;
    }
};

TEST_F(SessionBlock, WithoutTheAgentNothingWorks)
{
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
    EXPECT_FALSE(SessionKeyMapping::Publish(kKey.data()));
    EXPECT_FALSE(SessionKeyMapping::Clear());
    Key key;
    key.fill(0x5a);
    // With no block, the read reports logged off and leaves the caller's buffer unwritten.
    EXPECT_EQ(SessionKeyMapping::ReadSessionKey(key.data()), 0);
    EXPECT_EQ(key[0], 0x5a);
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
}

TEST_F(SessionBlock, PublishedKeyIsSeenByEveryProgramUntilCleared)
{
    auto agent = StartAgent();
    // An existing block that has not been published reads as logged off.
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
    Key key{};
    EXPECT_EQ(SessionKeyMapping::ReadSessionKey(key.data()), 0);

    ASSERT_TRUE(SessionKeyMapping::Publish(kKey.data()));
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
    // The other process sees a leading 01 before the key, and the byte after the key is still
    // zero.
    EXPECT_EQ(ReadElsewhere(18), "0100112233445566778899aabbccddeeff00\n");
    EXPECT_EQ(SessionKeyMapping::ReadSessionKey(key.data()), 1);
    EXPECT_EQ(key, kKey);

    // Another program publishes a new key: this one reads it.
    ASSERT_EQ(
        RunToEnd({HelperPath("platform_helper"), "write", kName, "1024", "0", "01ffffffffffffffffffffffffffffffff"})
            .exitCode,
        0);
    // Writing 01 then sixteen 0xff bytes at offset 0 from another process is enough to make this
    // process read a logged-on, all-0xff key.
    EXPECT_EQ(SessionKeyMapping::ReadSessionKey(key.data()), 1);
    Key ones;
    ones.fill(0xff);
    EXPECT_EQ(key, ones);

    // A byte written far past the key lets the check below show that Clear wipes the whole block,
    // not just the key.
    ASSERT_EQ(RunToEnd({HelperPath("platform_helper"), "write", kName, "1024", "1000", "77"}).exitCode, 0);
    EXPECT_TRUE(SessionKeyMapping::Clear());
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
    EXPECT_EQ(ReadElsewhere(1024), std::string(2048, '0') + "\n");
}

TEST_F(SessionBlock, AgentCreatesAPrivateBlockAndASecondCreateKeepsIt)
{
    auto agent = SessionKeyMapping::Create();
    ASSERT_TRUE(agent);
    ASSERT_TRUE(SessionKeyMapping::Publish(kKey.data()));
    // A second Create while the block is in use keeps the published key, and it stays readable
    // after the first handle is released.
    auto second = SessionKeyMapping::Create();
    ASSERT_TRUE(second);
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
    agent.reset();
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());

    struct stat info {};
    const std::string path = platform::ToNative(platform::SharedBlock::PathOf(SessionKeyMapping::kName));
    EXPECT_EQ(path, home.RuntimeDir() + "/" + kName);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Only the owner may read or write, and the file has the full block size.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 1024);
}

TEST_F(SessionBlock, KilledAgentLeavesNoReadableKey)
{
    auto agent = StartAgent();
    ASSERT_TRUE(SessionKeyMapping::Publish(kKey.data()));
    // SIGKILL gives the holder no chance to clear the key itself.
    agent->Kill(SIGKILL);
    agent->Wait();
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
    Key key{};
    EXPECT_EQ(SessionKeyMapping::ReadSessionKey(key.data()), 0);
    EXPECT_EQ(key, Key{});
    // Publish also fails once the holder is gone.
    EXPECT_FALSE(SessionKeyMapping::Publish(kKey.data()));

    // A fresh Create after the kill starts logged off with a zeroed key.
    auto next = SessionKeyMapping::Create();
    ASSERT_TRUE(next);
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
    EXPECT_EQ(SessionKeyMapping::ReadSessionKey(key.data()), 0);
    EXPECT_EQ(key, Key{});
}

// Logons and log-offs in another process while this one reads: a read that answers "logged on" always comes with
// the whole published key, never with a key half wiped by a log-off.
TEST_F(SessionBlock, AReadThatSeesTheFlagSeesTheWholeKey)
{
    auto agent = StartAgent();
    ChildProcess flipper({HelperPath("core_helper"), "flip", "00112233445566778899aabbccddeeff", "3000"});
    std::atomic<bool> stop{false};
    // torn counts reads that reported logged on but returned a key other than the published one.
    long loggedOn = 0, torn = 0;
    std::thread reader([&] {
        Key key{};
        while (!stop) {
            if (SessionKeyMapping::ReadSessionKey(key.data()) != 0) {
                ++loggedOn;
                if (key != kKey)
                    ++torn;
            }
        }
    });
    // The flipper prints "done" when it has finished, and only then is the reader stopped.
    EXPECT_EQ(flipper.ReadLine(), "done");
    stop = true;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << loggedOn << " reads that saw the flag set";
    // The flipper's last step leaves the block logged off.
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
}

} // namespace
