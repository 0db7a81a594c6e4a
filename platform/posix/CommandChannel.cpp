/*
 * Carries one-line text commands between programs of the same user over a Unix stream socket in
 * the runtime folder. Listen binds the socket under a lock file, replacing a stale one, and the
 * destructor removes the socket while it is still this listener's. Accept serves one connection:
 * it checks the peer's user, reads one line and answers "ok". Send checks the socket file's owner
 * and mode, writes the command with a newline and waits for that answer. Any other reply, or none,
 * counts as refused.
 */
#include "platform/CommandChannel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"
#include "platform/posix/RuntimeFolder.h"

namespace platform {

using posix::UniqueFd;

namespace {

// A sender that connects but says nothing must not hold the listener's thread for long.
constexpr int kReadLimitMs = 2000;
// The listener answers at once unless its loop is busy (a message box open in it runs the loop too).
constexpr int kAnswerLimitMs = 10000;

// Fails when the path and its terminating zero do not fit sun_path (108 bytes on Linux); the copy
// includes the zero.
bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

UniqueFd NewSocket()
{
    return UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

bool ConnectTo(int fd, const sockaddr_un& address)
{
    int result;
    // Retried only after EINTR. On failure errno keeps the cause for the caller to sort out.
    while ((result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address))) != 0 &&
           errno == EINTR) {
    }
    return result == 0;
}

bool PeerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    // SO_PEERCRED gives the peer's credentials from connect time; only this process's effective
    // user id is accepted.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof(peer) &&
           peer.uid == ::geteuid();
}

// One line (without its end) within the time limit; nothing when the line is too long, incomplete or late.
std::optional<std::string> ReadLine(int fd, int limitMs)
{
    std::string line;
    // One byte over the limit, so that a line of kMaxCommand bytes can reach this side in a single
    // receive.
    char buffer[CommandChannel::kMaxCommand + 1];
    while (true) {
        pollfd waiting{fd, POLLIN, 0};
        // The limit applies to each wait for more data, not to the whole line.
        const int ready = ::poll(&waiting, 1, limitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(got));
        // Bytes after the first newline are dropped: "quit\nxyz" gives "quit".
        const std::size_t end = line.find('\n');
        if (end != std::string::npos) {
            line.resize(end);
            return line;
        }
        if (line.size() > CommandChannel::kMaxCommand)
            return std::nullopt;
    }
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end
        // the process.
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        // A send that reports zero bytes counts as failure, so the loop cannot spin.
        if (sent <= 0)
            return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

bool IsValidName(const std::string& name)
{
    // The name must stay a single entry inside the runtime folder: no separator, and neither "."
    // nor "..".
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::optional<std::string> SocketPath(const std::u16string& name, bool create, std::string* reason)
{
    const std::string fileName = ToNative(name);
    if (!IsValidName(fileName)) {
        posix::SetReason(reason, "not a valid channel name: " + fileName);
        return std::nullopt;
    }
    const auto folder = posix::RuntimeFolder(create, reason);
    if (!folder)
        return std::nullopt;
    return *folder + "/" + fileName;
}

// A socket of this user with no group or other permission bits, as Listen leaves it after chmod
// 0600.
bool IsOwnPrivateSocket(const struct stat& info)
{
    return S_ISSOCK(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

} // namespace

CommandChannel::CommandChannel(int fd, std::string path, unsigned long long inode)
    : fd_(fd), path_(std::move(path)), inode_(inode)
{
}

CommandChannel::~CommandChannel()
{
    // Removed only while it is still the socket this listener made: a successor may have replaced it.
    struct stat onDisk {};
    // lstat is used so that a link at the path is not followed.
    const bool ours = ::lstat(path_.c_str(), &onDisk) == 0 && S_ISSOCK(onDisk.st_mode) && onDisk.st_ino == inode_;
    ::close(fd_);
    if (ours)
        ::unlink(path_.c_str());
}

std::u16string CommandChannel::PathOf(const std::u16string& name)
{
    const auto folder = posix::RuntimeFolder(false);
    // Never fails: when there is no runtime folder and none is created, the fallback folder stands
    // in.
    return FromNative(folder.value_or(posix::FallbackFolder()) + "/" + ToNative(name));
}

std::unique_ptr<CommandChannel> CommandChannel::Listen(const std::u16string& name, std::string& whyNot)
{
    const auto path = SocketPath(name, true, &whyNot);
    if (!path)
        return nullptr;
    sockaddr_un address{};
    if (!MakeAddress(*path, address)) {
        whyNot = *path + ": the path is too long for a local socket";
        return nullptr;
    }
    // Two programs starting at once: the check for a stale socket and the bind happen under one lock, so that
    // one does not take the other's fresh socket for a stale one.
    const std::string lockPath = *path + ".lock";
    // O_NOFOLLOW refuses a symbolic link at the lock path. The lock is released when `lock` closes
    // the file on return.
    UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    if (!lock || ::flock(lock.get(), LOCK_EX) != 0) {
        whyNot = lockPath + ": " + std::strerror(errno);
        return nullptr;
    }

    struct stat info {};
    // A socket already at the path belongs either to a live listener, and then this one gives up,
    // or to a program that has ended, and then it is removed.
    if (::lstat(path->c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid()) {
            whyNot = *path + ": something else is in the place of the command socket (not this user's socket)";
            return nullptr;
        }
        UniqueFd probe = NewSocket();
        if (probe && ConnectTo(probe.get(), address)) {
            whyNot = *path + ": another program listens on it";
            return nullptr;
        }
        // Only ECONNREFUSED from the probe shows that nobody listens. Any other error, or a
        // failing unlink, stops here.
        if (errno != ECONNREFUSED || ::unlink(path->c_str()) != 0) {
            whyNot = *path + ": " + std::strerror(errno);
            return nullptr;
        }
    }

    UniqueFd fd = NewSocket();
    if (!fd || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        whyNot = *path + ": " + std::strerror(errno);
        return nullptr;
    }
    // Owner-only before anyone can connect: connecting needs listen(), which comes after.
    struct stat made {};
    // The backlog of 8 is how many connections may wait. Non-blocking makes Accept return at once
    // when none is waiting.
    if (::chmod(path->c_str(), 0600) != 0 || ::lstat(path->c_str(), &made) != 0 || ::listen(fd.get(), 8) != 0 ||
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) | O_NONBLOCK) != 0) {
        whyNot = *path + ": " + std::strerror(errno);
        ::unlink(path->c_str());
        return nullptr;
    }
    // made.st_ino is the inode the destructor compares before it unlinks.
    return std::unique_ptr<CommandChannel>(new CommandChannel(fd.release(), *path, made.st_ino));
}

std::optional<std::string> CommandChannel::Accept()
{
    UniqueFd peer;
    while (true) {
        // With no pending connection, the non-blocking accept fails with EAGAIN and Accept returns
        // nothing.
        peer.reset(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
        if (peer || errno != EINTR)
            break;
    }
    if (!peer || !PeerIsThisUser(peer.get()))
        return std::nullopt;
    auto command = ReadLine(peer.get(), kReadLimitMs);
    // The answer is sent only for a complete line. Otherwise the sender sees the connection close
    // or times out, and reports Refused.
    if (command)
        (void)WriteAll(peer.get(), "ok\n");
    return command;
}

CommandChannel::SendResult CommandChannel::Send(const std::u16string& name, const std::string& command)
{
    const auto path = SocketPath(name, false, nullptr);
    if (!path)
        return SendResult::NoListener;
    struct stat info {};
    // A missing file means nobody listens; any other lstat failure counts as refused.
    if (::lstat(path->c_str(), &info) != 0)
        return errno == ENOENT ? SendResult::NoListener : SendResult::Refused;
    if (!IsOwnPrivateSocket(info))
        return SendResult::Refused;
    sockaddr_un address{};
    if (!MakeAddress(*path, address))
        return SendResult::Refused;
    UniqueFd fd = NewSocket();
    if (!fd)
        return SendResult::Refused;
    if (!ConnectTo(fd.get(), address))
        return errno == ECONNREFUSED || errno == ENOENT ? SendResult::NoListener : SendResult::Refused;
    // The peer's user is checked again on the live connection, since the file may change between
    // lstat and connect. A command holding a newline is refused, because the listener reads only
    // up to the first one.
    if (!PeerIsThisUser(fd.get()) || command.size() > kMaxCommand || command.find('\n') != std::string::npos ||
        !WriteAll(fd.get(), command + "\n"))
        return SendResult::Refused;
    const auto answer = ReadLine(fd.get(), kAnswerLimitMs);
    // Delivered means the listener read the whole line, not that it acted on it.
    return answer && *answer == "ok" ? SendResult::Delivered : SendResult::Refused;
}

} // namespace platform
