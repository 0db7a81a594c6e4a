/*
 * Tests LaunchTool, which starts a sibling tool named "X.exe" from the program's own folder as the
 * file "X". It can wait and return the tool's exit code. The tools started append their names to
 * the file named by ORVANTA_TEST_LOG, and Unlocker exits with the code in
 * ORVANTA_TEST_EXIT_Unlocker.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "core/LaunchTool.h"
#include "tests/helpers/ChildProcess.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HelperPath;
using testing_support::ReadFile;
using testing_support::TempHome;

// In this test program's own folder, "Unlocker" and "Keysmith" are copies of the stand-in tool.
class LaunchToolTest : public ::testing::Test {
protected:
    // Each test gets its own temporary home and log file.
    TempHome home;
    std::string log = home.Root() + "/started.log";
    void SetUp() override { setenv("ORVANTA_TEST_LOG", log.c_str(), 1); }
    void TearDown() override
    {
        // Unset so that no later test inherits the log path or the exit code.
        unsetenv("ORVANTA_TEST_LOG");
        unsetenv("ORVANTA_TEST_EXIT_Unlocker");
    }
};

TEST_F(LaunchToolTest, WaitsForTheToolAndReturnsItsCode)
{
    // Two codes, so the tool's own code must be passed through, not just success.
    for (int expected : {0, 3}) {
        setenv("ORVANTA_TEST_EXIT_Unlocker", std::to_string(expected).c_str(), 1);
        int code = -1;
        ASSERT_TRUE(LaunchTool(u"Unlocker.exe", true, code));
        EXPECT_EQ(code, expected);
    }
    EXPECT_EQ(ReadFile(log), "Unlocker\nUnlocker\n"); // started without arguments
}

TEST_F(LaunchToolTest, StartsWithoutWaiting)
{
    ASSERT_TRUE(LaunchTool(u"Keysmith.exe"));
    // Without waiting, the call may return before the tool has written anything, so the test polls
    // the log.
    testing_support::WaitFor([&] { return !ReadFile(log).empty(); });
    EXPECT_EQ(ReadFile(log), "Keysmith\n");
}

// A missing tool fails in both modes and leaves the code output unset.
TEST_F(LaunchToolTest, MissingToolFailsToStart)
{
    int code = -1;
    EXPECT_FALSE(LaunchTool(u"Ledger.exe", true, code));
    EXPECT_FALSE(LaunchTool(u"Ledger.exe"));
    EXPECT_EQ(code, -1);
}

// A copy of a small launcher program and its sibling tools in a program folder whose name has blanks.
TEST_F(LaunchToolTest, ProgramFolderWithBlanksAndAToolKilledBySignal)
{
    // The blanks in the folder path test that the path reaches the tool without being split.
    const fs::path folder = fs::path(home.Root()) / "Program Files" / "Orvanta Suite";
    fs::create_directories(folder);
    fs::copy_file(HelperPath("launch_helper"), folder / "Warden");
    fs::copy_file(HelperPath("test_child"), folder / "Unlocker");
    // A script that kills itself with SIGKILL, so it exits by signal rather than with a code.
    testing_support::WriteFile((folder / "Killed").string(), "#!/bin/sh\nkill -KILL $$\n");
    fs::permissions(folder / "Killed", fs::perms::owner_all);
    const std::string launcher = (folder / "Warden").string();

    setenv("ORVANTA_TEST_EXIT_Unlocker", "3", 1);
    EXPECT_EQ(testing_support::RunToEnd({launcher, "Unlocker.exe", "wait"}).output, "started 1 code 3\n");
    // For the tool killed by a signal, the launcher prints code 2.
    EXPECT_EQ(testing_support::RunToEnd({launcher, "Killed.exe", "wait"}).output, "started 1 code 2\n");
    EXPECT_EQ(testing_support::RunToEnd({launcher, "Colophon.exe", "wait"}).output, "started 0\n");
    // Only Unlocker wrote to the log: the killed script writes nothing, and Colophon never starts.
    EXPECT_EQ(ReadFile(log), "Unlocker\n");
}

} // namespace
