#pragma once
// A per-user channel that hands one short command line to a running program: a local (Unix) socket named after
// the channel in the user's runtime folder, mode 0600. Only this user reaches it: the listener accepts only
// peers of its own user id, and a sender talks only to a socket that is this user's own (owner, type and mode
// checked before connecting, the listener's user id checked after). Neither side ever removes a file that is
// not its own socket.
#include <memory>
#include <optional>
#include <string>

namespace platform {

class CommandChannel {
public:
    // Listens on the channel. A socket of this user that nobody listens on any more (a crash) is replaced;
    // anything else in its place (a live listener, another user's file, a file that is no socket) makes it
    // fail with `whyNot` naming the path and the reason.
    static std::unique_ptr<CommandChannel> Listen(const std::u16string& name, std::string& whyNot);
    ~CommandChannel();
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // The listening descriptor, for an event loop to watch for readability.
    int Descriptor() const { return fd_; }
    // Takes one waiting sender's command (one line, at most kMaxCommand bytes) and answers it; nothing when no
    // sender waits, when the sender is another user, or when it sends no complete line in time.
    std::optional<std::string> Accept();

    enum class SendResult { Delivered, NoListener, Refused };
    // Sends one command line and awaits the listener's answer. NoListener: no socket, or a socket of this
    // user's that nobody listens on; Refused: a file that is not this user's owner-only socket, a listener of
    // another user, or no answer.
    static SendResult Send(const std::u16string& name, const std::string& command);

    // The socket's path (tests look at it and put their own files in its place).
    static std::u16string PathOf(const std::u16string& name);

    static constexpr std::size_t kMaxCommand = 64;

private:
    CommandChannel(int fd, std::string path, unsigned long long inode);
    int fd_;
    std::string path_;
    unsigned long long inode_; // of the socket file made, so that only that file is removed
};

} // namespace platform
