/*
 * Splits the standard descriptors so the message channel is private. Stdin and stdout are
 * duplicated to close-on-exec descriptors numbered 3 or higher for messages. Stdin then reads
 * /dev/null and stdout joins stderr, which may first be sent to a log file.
 */
#include "platform/MessageStreams.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/FileUtil.h"

namespace platform {

std::optional<MessageStreams> TakeMessageStreams(const std::string& logFile)
{
    // A write to a reader that has gone away then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!logFile.empty()) {
        const int log = ::open(logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (log >= 0) {
            ::dup2(log, 2);
            ::close(log);
        }
    }
    MessageStreams streams;
    streams.input = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    streams.output = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // From here on, stray prints to stdout land in stderr, so they cannot mix into the message
    // stream.
    if (streams.input < 0 || streams.output < 0 || null < 0 || ::dup2(null, 0) < 0 || ::dup2(2, 1) < 0) {
        for (int fd : {streams.input, streams.output, null})
            if (fd >= 0)
                ::close(fd);
        return std::nullopt;
    }
    ::close(null);
    return streams;
}

long ReadSome(int descriptor, char* buffer, std::size_t size)
{
    ssize_t count;
    // Retries only on EINTR; other errors return -1 and end of input returns 0.
    while ((count = ::read(descriptor, buffer, size)) < 0 && errno == EINTR) {
    }
    return static_cast<long>(count);
}

bool WriteAll(int descriptor, const std::string& bytes)
{
    return posix::WriteAll(descriptor, bytes);
}

} // namespace platform
