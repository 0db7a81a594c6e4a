// The per-user command channel: one line from a second start to the listener and its answer back; a socket
// that is not this user's owner-only socket is never talked to, and never removed.
#include <cstdio>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/CommandChannel.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"

namespace {

using platform::CommandChannel;
using Result = CommandChannel::SendResult;

constexpr const char16_t* kName = u"test-channel.socket";

std::string SocketPath()
{
    return platform::ToNative(CommandChannel::PathOf(kName));
}

// A socket bound at the channel's path by someone else than a CommandChannel, listening, with the given mode.
int BindListening(const std::string& path, mode_t mode)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    return fd;
}

// Sends on another thread while this one accepts, as two processes would.
std::pair<Result, std::optional<std::string>> SendAndAccept(CommandChannel& channel, const std::string& command)
{
    auto sent = std::async(std::launch::async, [&] { return CommandChannel::Send(kName, command); });
    std::optional<std::string> accepted;
    testing_support::WaitFor([&] {
        if (!accepted)
            accepted = channel.Accept();
        return accepted.has_value();
    });
    return {sent.get(), accepted};
}

class CommandChannelTest : public testing::Test {
protected:
    testing_support::TempHome home_;
};

TEST_F(CommandChannelTest, ACommandReachesTheListenerAndIsAnswered)
{
    std::string whyNot;
    auto channel = CommandChannel::Listen(kName, whyNot);
    ASSERT_NE(channel, nullptr) << whyNot;
    struct stat info {};
    ASSERT_EQ(::lstat(SocketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    for (const std::string command : {"menu", "edit", "logoff"}) {
        const auto [result, accepted] = SendAndAccept(*channel, command);
        EXPECT_EQ(result, Result::Delivered) << command;
        EXPECT_EQ(accepted.value_or("(nothing)"), command);
    }
    EXPECT_FALSE(channel->Accept()) << "nobody waits";

    // One listener per channel.
    std::string second;
    EXPECT_EQ(CommandChannel::Listen(kName, second), nullptr);
    EXPECT_NE(second.find("another program listens"), std::string::npos) << second;

    channel.reset();
    EXPECT_NE(::lstat(SocketPath().c_str(), &info), 0) << "the listener removes its socket";
    EXPECT_EQ(CommandChannel::Send(kName, "menu"), Result::NoListener);
}

// A listener that crashed leaves its socket: the next one replaces it, and a sender meanwhile finds nobody.
TEST_F(CommandChannelTest, AStaleSocketOfThisUserIsReplaced)
{
    ::close(BindListening(SocketPath(), 0600));
    EXPECT_EQ(CommandChannel::Send(kName, "menu"), Result::NoListener);
    std::string whyNot;
    auto channel = CommandChannel::Listen(kName, whyNot);
    ASSERT_NE(channel, nullptr) << whyNot;
    EXPECT_EQ(SendAndAccept(*channel, "edit").first, Result::Delivered);
}

// What sits at the socket's path but is not this user's owner-only socket: no command goes to it, no listener
// takes its place, and it stays where it is.
TEST_F(CommandChannelTest, WhatIsNotThisUsersOwnSocketIsRefusedAndLeftAlone)
{
    const std::string path = SocketPath();
    const struct Case {
        const char* name;
        std::function<int()> make; // returns a descriptor to close afterwards, or -1
        bool needsRoot;
    } cases[] = {
        {"a socket others may open (0666)", [&] { return BindListening(path, 0666); }, false},
        {"a socket the group may open (0660)", [&] { return BindListening(path, 0660); }, false},
        {"a regular file",
         [&] {
             testing_support::WriteFile(path, "not a socket");
             return -1;
         },
         false},
        {"a link to a good socket",
         [&] {
             const int fd = BindListening(path + ".real", 0600);
             EXPECT_EQ(::symlink((path + ".real").c_str(), path.c_str()), 0);
             return fd;
         },
         false},
        {"another user's socket",
         [&] {
             const int fd = BindListening(path, 0600);
             EXPECT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
             return fd;
         },
         true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("skipped without root: %s\n", c.name);
            continue;
        }
        const int fd = c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0) << c.name;

        EXPECT_EQ(CommandChannel::Send(kName, "edit"), Result::Refused) << c.name;
        std::string whyNot;
        EXPECT_EQ(CommandChannel::Listen(kName, whyNot), nullptr) << c.name;
        EXPECT_NE(whyNot.find(path), std::string::npos) << c.name << ": " << whyNot;

        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0) << c.name << " was removed";
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        if (fd >= 0)
            ::close(fd);
        ::unlink(path.c_str());
        ::unlink((path + ".real").c_str());
    }
}

// A command is one short line: anything else is not sent, and the listener has nothing to take.
TEST_F(CommandChannelTest, OnlyOneShortLineIsSent)
{
    std::string whyNot;
    auto channel = CommandChannel::Listen(kName, whyNot);
    ASSERT_NE(channel, nullptr) << whyNot;
    EXPECT_EQ(CommandChannel::Send(kName, std::string(CommandChannel::kMaxCommand + 1, 'x')), Result::Refused);
    EXPECT_EQ(CommandChannel::Send(kName, "two\nlines"), Result::Refused);
    EXPECT_FALSE(channel->Accept());
}

} // namespace
