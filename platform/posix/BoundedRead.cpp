#include "platform/BoundedRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {

BoundedRead ReadFileBounded(const std::u16string& path, std::size_t maxBytes, bool headOnly)
{
    BoundedRead result;
    posix::UniqueFd fd(::open(ToNative(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return result;
    if (!headOnly && static_cast<unsigned long long>(info.st_size) > maxBytes) {
        result.tooLarge = true;
        return result;
    }
    // The size may change while reading (a file still being written): the ceiling holds for what is read. Room for
    // the whole file at once, so that no copy of its bytes is left behind by a growing buffer.
    std::string bytes;
    bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(info.st_size), maxBytes) + 1);
    char buffer[65536];
    for (;;) {
        const std::size_t want = headOnly ? std::min(sizeof buffer, maxBytes - bytes.size()) : sizeof buffer;
        if (want == 0)
            break;
        const ssize_t got = ::read(fd.get(), buffer, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return result;
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes) {
            result.tooLarge = true;
            return result;
        }
    }
    result.bytes = std::move(bytes);
    return result;
}

} // namespace platform
