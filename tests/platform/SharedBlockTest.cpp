/*
 * Exercises a named shared block backed by a file in the runtime folder, checking its permissions,
 * what other processes see through the "platform_helper" program, and that it can be opened only
 * while some creator holds it. Each test gets a fresh TempHome, so the file at `path` starts
 * absent. Helper commands ("hold", "read", "write", "exit") take the same name and size 1024, so
 * both sides map the same file. Once the last creator goes, whether by release, exit or kill, no
 * reader sees the old contents. Unsafe files, links, folders and names must make creation or
 * opening fail.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "platform/SharedBlock.h"
#include "platform/Text.h"
#include "tests/helpers/ChildProcess.h"
#include "tests/helpers/TempHome.h"

namespace {

using platform::SharedBlock;
using testing_support::ChildProcess;
using testing_support::HelperPath;
using testing_support::RunToEnd;
using testing_support::TempHome;

// The braces are part of the name. kNameText is its 8-bit form, which is passed to the helper and
// used to build the expected file path.
const std::u16string kName = u"{block-under-test}";
const std::string kNameText = platform::ToAnsi(kName);

class SharedBlockTest : public ::testing::Test {
protected:
    TempHome home;
    // This initializer reads `home`, which works only because `home` is declared first and so is
    // constructed first.
    std::string path = home.RuntimeDir() + "/" + kNameText;

    // A creator in a process of its own, holding the block until it is ended.
    std::unique_ptr<ChildProcess> StartHolder()
    {
        auto holder = std::make_unique<ChildProcess>(
            std::vector<std::string>{HelperPath("platform_helper"), "hold", kNameText, "1024"});
        // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_EQ(holder->ReadLine(), "ready");
        return holder;
    }

    std::string ReadInOtherProcess()
    {
        // The trailing "4" is a byte count: the output is the first four bytes in hex, or "none"
        // when no block can be opened.
        return RunToEnd({HelperPath("platform_helper"), "read", kNameText, "1024", "4"}).output;
    }
};

TEST_F(SharedBlockTest, FileIsPrivateAndInTheRuntimeFolder)
{
    auto block = SharedBlock::Create(kName, 1024);
    ASSERT_TRUE(block);
    EXPECT_EQ(SharedBlock::PathOf(kName), platform::FromNative(path));
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The 07777 mask keeps the setuid, setgid and sticky bits, so only owner read and write may be
    // set.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_size, 1024);
}

TEST_F(SharedBlockTest, ReaderInAnotherProcessSeesWhatWasWritten)
{
    auto holder = StartHolder();
    auto block = SharedBlock::Open(kName, 1024);
    ASSERT_TRUE(block);
    // A block just created by the holder reads as zero.
    EXPECT_EQ(block->data()[0], 0);
    block->data()[0] = 1;
    block->data()[3] = 0xAB;
    // Bytes 0 to 3 are 01 00 00 ab, printed as one hex run.
    EXPECT_EQ(ReadInOtherProcess(), "010000ab\n");
    // "1" is the offset, so the bytes CA and FE land at indexes 1 and 2 of this process's mapping.
    EXPECT_EQ(RunToEnd({HelperPath("platform_helper"), "write", kNameText, "1024", "1", "cafe"}).exitCode, 0);
    EXPECT_EQ(block->data()[1], 0xCA);
    EXPECT_EQ(block->data()[2], 0xFE);
}

TEST_F(SharedBlockTest, WithoutARunningCreatorThereIsNoBlock)
{
    EXPECT_EQ(SharedBlock::Open(kName, 1024), nullptr);
    {
        auto holder = StartHolder();
        EXPECT_NE(SharedBlock::Open(kName, 1024), nullptr);
        holder->CloseInput(); // the holder ends normally
        EXPECT_EQ(holder->Wait(), 0);
    }
    struct stat info {};
    // The file is still there: refusing to open depends on whether a creator holds it, not on
    // whether the file exists.
    ASSERT_EQ(stat(path.c_str(), &info), 0); // the file stays, but no creator holds it
    EXPECT_EQ(SharedBlock::Open(kName, 1024), nullptr);
    EXPECT_EQ(ReadInOtherProcess(), "none\n");
    // Writing with no creator holding the block is reported through exit code 1.
    EXPECT_EQ(RunToEnd({HelperPath("platform_helper"), "write", kNameText, "1024", "0", "01"}).exitCode, 1);
}

TEST_F(SharedBlockTest, SecondCreatorKeepsTheContentsAndTheLastOneWipes)
{
    auto holder = StartHolder();
    ASSERT_EQ(RunToEnd({HelperPath("platform_helper"), "write", kNameText, "1024", "0", "01020304"}).exitCode, 0);
    auto second = SharedBlock::Create(kName, 1024);
    ASSERT_TRUE(second);
    // A second Create joins the existing contents instead of zeroing them.
    EXPECT_EQ(second->data()[3], 4);
    holder->CloseInput();
    holder->Wait();
    EXPECT_EQ(ReadInOtherProcess(), "01020304\n"); // still held by the second creator
    second.reset();
    // Releasing the last creator leaves the file in place but zeroed over its full 1024 bytes.
    EXPECT_EQ(testing_support::ReadFile(path), std::string(1024, '\0'));
}

TEST_F(SharedBlockTest, KilledCreatorLeavesNoReadableContents)
{
    auto holder = StartHolder();
    ASSERT_EQ(RunToEnd({HelperPath("platform_helper"), "write", kNameText, "1024", "0", "01aabbcc"}).exitCode, 0);
    // SIGKILL gives the holder no chance to run any cleanup, yet the next two checks still find no
    // contents.
    holder->Kill(SIGKILL);
    holder->Wait();
    EXPECT_EQ(ReadInOtherProcess(), "none\n");
    auto next = SharedBlock::Create(kName, 1024);
    ASSERT_TRUE(next);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(next->data()), 1024), std::string(1024, '\0'));
}

TEST_F(SharedBlockTest, ReadersDistrustAWrongOwnerModeOrType)
{
    auto block = SharedBlock::Create(kName, 1024);
    ASSERT_TRUE(block);
    // `block` still holds the file, so only its mode changes. 0644 is refused, and restoring 0600
    // is accepted again.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(SharedBlock::Open(kName, 1024), nullptr);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_NE(SharedBlock::Open(kName, 1024), nullptr);
    block.reset();

    // A link planted in place of the block is not followed.
    ASSERT_EQ(unlink(path.c_str()), 0);
    const std::string target = home.Root() + "/target";
    testing_support::WriteFile(target, "");
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    // Create refuses the link, and the target stays empty, so nothing was written through it.
    EXPECT_EQ(SharedBlock::Create(kName, 1024), nullptr);
    EXPECT_EQ(testing_support::ReadFile(target), "");
}

TEST_F(SharedBlockTest, RuntimeFolderMustBePrivate)
{
    ASSERT_EQ(chmod(home.RuntimeDir().c_str(), 0755), 0);
    // Not private: the block goes to our own private folder instead, never into the open one.
    const std::u16string name = kName + platform::FromNative(std::to_string(getpid()));
    auto block = SharedBlock::Create(name, 1024);
    struct stat info {};
    // Nothing may be created inside the folder that is no longer private.
    EXPECT_NE(stat((path + std::to_string(getpid())).c_str(), &info), 0);
    if (block) {
        const std::string fallback = platform::ToNative(SharedBlock::PathOf(name));
        EXPECT_EQ(fallback.rfind("/tmp/orvanta-", 0), 0u);
        // lstat checks the fallback folder itself rather than anything a link there points to.
        ASSERT_EQ(lstat(fallback.substr(0, fallback.rfind('/')).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        block.reset();
        // The fallback is outside TempHome, so the test removes the file itself.
        unlink(fallback.c_str());
    }
}

// A process that ends by exit() or quick_exit() while it holds the block (as the window system ends a program
// whose display connection broke) still wipes it on the way out.
TEST_F(SharedBlockTest, ExitWithTheBlockStillHeldWipesIt)
{
    for (const char* how : {"exit", "quick_exit"}) {
        ChildProcess holder({HelperPath("platform_helper"), "exit", kNameText, "1024", how});
        ASSERT_EQ(holder.ReadLine(), "ready") << how;
        // The reader sees the contents the helper put there before reporting ready.
        EXPECT_EQ(ReadInOtherProcess(), "01ff0000\n") << how;
        holder.CloseInput();
        const int status = holder.Wait();
        // The holder must end through its chosen exit path, not through a signal.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << how;
        EXPECT_EQ(testing_support::ReadFile(path), std::string(1024, '\0')) << how;
    }
}

// Whatever stands in the block's place (a folder, a FIFO, another's link) fails the creation with the path
// and the reason, without waiting.
TEST_F(SharedBlockTest, ACreatorThatCannotCreateSaysWhereAndWhy)
{
    // If Create blocked on opening the FIFO, this test would hang instead of failing.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"folder", [&] { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }},
        {"fifo", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"link", [&] { ASSERT_EQ(symlink("/nowhere", path.c_str()), 0); }},
    };
    for (const auto& [name, plant] : cases) {
        plant();
        std::string whyNot;
        EXPECT_EQ(SharedBlock::Create(kName, 1024, whyNot), nullptr) << name;
        // A prefix check at position 0: the message must begin with the path followed by ": ".
        EXPECT_EQ(whyNot.rfind(path + ": ", 0), 0u) << name << ": " << whyNot;
        // Some reason text must follow the prefix.
        EXPECT_GT(whyNot.size(), path.size() + 2) << name;
        // ::remove deletes the folder, FIFO or link, so the next case starts with `path` absent.
        ASSERT_EQ(::remove(path.c_str()), 0) << name;
    }
}

TEST_F(SharedBlockTest, NamesCannotLeaveTheFolder)
{
    // An empty name, or one that climbs out with "..", gets no block at all.
    EXPECT_EQ(SharedBlock::Create(u"../escape", 1024), nullptr);
    EXPECT_EQ(SharedBlock::Create(u"..", 1024), nullptr);
    EXPECT_EQ(SharedBlock::Create(u"", 1024), nullptr);
}

} // namespace
