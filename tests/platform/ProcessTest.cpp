/*
 * Exercises process starting through the platform layer, using a child test program and the
 * platform helper. It covers exit codes, arguments passed without shell splitting, start failures,
 * descriptor inheritance, reaping of children that were not waited for, refused addresses and the
 * stored command line. ZombieChildren scans /proc so the reaping test can see whether an ended
 * child was left behind. WaitFor polls because a child that is not waited for finishes on its own
 * time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "platform/Process.h"
#include "platform/Text.h"
#include "tests/helpers/ChildProcess.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"

namespace {

using platform::FromNative;
using testing_support::HelperPath;
using testing_support::ReadFile;
using testing_support::TempHome;

const std::u16string kChild = FromNative(HelperPath("test_child"));

// Children of this process that have ended but were not waited for.
int ZombieChildren()
{
    int zombies = 0;
    DIR* proc = opendir("/proc");
    while (const dirent* entry = readdir(proc)) {
        // Entries of /proc that are not processes have no stat file, so the getline below fails
        // and they are skipped.
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...
        const auto close = line.rfind(')');
        // A command name may hold spaces or parentheses, so the last ")" is used. The state is two
        // characters after it and the parent id four after: "12 (a b) Z 34" gives state Z and
        // parent 34.
        if (close == std::string::npos || close + 4 >= line.size())
            continue;
        char state = line[close + 2];
        int parent = std::atoi(line.c_str() + close + 4);
        if (parent == getpid() && state == 'Z')
            ++zombies;
    }
    closedir(proc);
    return zombies;
}

TEST(Process, WaitsAndReadsTheExitCode)
{
    struct Case {
        std::vector<std::u16string> args;
        int expected;
    };
    // A child ending by a signal has no exit code to report and gives kUnreadableExitCode.
    const Case cases[] = {{{}, 0}, {{u"--exit", u"3"}, 3}, {{u"--signal"}, platform::kUnreadableExitCode}};
    for (const auto& c : cases) {
        int code = -1;
        ASSERT_TRUE(platform::StartProcess(kChild, c.args, true, code));
        EXPECT_EQ(code, c.expected);
    }
}

TEST(Process, PassesArgumentsUnsplit)
{
    TempHome home;
    const std::string log = home.Root() + "/started.log";
    // With the log variable set, the child writes its name and arguments, separated by spaces,
    // into that file.
    setenv("ORVANTA_TEST_LOG", log.c_str(), 1);
    int code = -1;
    // The space, the shell characters and the non-ASCII letter arrive as written, which means no
    // shell split or expanded them; é is logged as its UTF-8 bytes.
    ASSERT_TRUE(platform::StartProcess(kChild, {u"/opt/my folder", u"$HOME;`x`", u"\u00e9"}, true, code));
    unsetenv("ORVANTA_TEST_LOG");
    EXPECT_EQ(ReadFile(log), "test_child /opt/my folder $HOME;`x` \xc3\xa9\n");
}

TEST(Process, MissingOrNotExecutableFailsToStart)
{
    TempHome home;
    const std::string plain = home.Root() + "/plain.txt";
    testing_support::WriteFile(plain, "not a program");
    int code = 42;
    EXPECT_FALSE(platform::StartProcess(FromNative(home.Root() + "/missing"), {}, true, code));
    EXPECT_FALSE(platform::StartProcess(FromNative(plain), {}, true, code));
    EXPECT_FALSE(platform::StartProcess(FromNative(home.Root()), {}, true, code));
    EXPECT_FALSE(platform::StartProcess(u"", {}, true, code));
    // Every failed start leaves code at its earlier value.
    EXPECT_EQ(code, 42);
}

TEST(Process, ChildInheritsNoDescriptor)
{
    TempHome home;
    // The descriptor is left inheritable, so an empty list from the helper shows the child
    // received no descriptor above 2.
    const int leaky = open("/dev/null", O_RDONLY); // deliberately without close-on-exec
    ASSERT_GE(leaky, 0);
    const std::string list = home.Root() + "/fds";
    int code = -1;
    ASSERT_TRUE(
        platform::StartProcess(FromNative(HelperPath("platform_helper")), {u"fds", FromNative(list)}, true, code));
    close(leaky);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(list), "");
}

TEST(Process, UnwaitedChildIsReaped)
{
    TempHome home;
    const std::string log = home.Root() + "/started.log";
    setenv("ORVANTA_TEST_LOG", log.c_str(), 1);
    int code = 42;
    ASSERT_TRUE(platform::StartProcess(kChild, {u"--exit", u"5"}, false, code));
    unsetenv("ORVANTA_TEST_LOG");
    EXPECT_EQ(code, 42);
    // The log appears only once the unwaited child has run. The zombie check then polls until the
    // layer has reaped it.
    testing_support::WaitFor([&] { return !ReadFile(log).empty(); });
    EXPECT_EQ(ReadFile(log), "test_child --exit 5\n");
    EXPECT_TRUE(testing_support::WaitFor([] { return ZombieChildren() == 0; })) << "the ended child was reaped";
}

TEST(Process, OpenAddressRefusesOptionLikeAddresses)
{
    // An address that begins with a dash is refused, as is an empty one.
    EXPECT_FALSE(platform::OpenAddress(u"--help"));
    EXPECT_FALSE(platform::OpenAddress(u""));
}

TEST(Process, CommandLineAsSetByMain)
{
    char program[] = "/opt/orvanta/Keysmith";
    char argument[] = "/opt/\xc3\xb6rvanta";
    char* argv[] = {program, argument, nullptr};
    // SetCommandLine takes main's argc and argv. The UTF-8 argument comes back decoded to UTF-16.
    platform::SetCommandLine(2, argv);
    const std::vector<std::u16string> expected = {u"/opt/orvanta/Keysmith", u"/opt/\u00f6rvanta"};
    EXPECT_EQ(platform::CommandLineArguments(), expected);
}

} // namespace
