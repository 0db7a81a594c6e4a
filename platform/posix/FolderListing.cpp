#include "platform/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {

std::optional<std::vector<std::u16string>> ListFolderEntries(const std::u16string& folder)
{
    const std::string native = ToNative(folder);
    if (native.empty())
        return std::nullopt;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(native.c_str()), &::closedir);
    if (!listing)
        return std::nullopt;
    std::vector<std::u16string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry)
            break;
        names.push_back(FromNative(entry->d_name));
    }
    if (errno != 0)
        return std::nullopt;
    return names;
}

std::optional<std::string> ReadFileStart(const std::u16string& path, std::size_t limit)
{
    const std::string native = ToNative(path);
    if (native.empty())
        return std::nullopt;
    // Non-blocking, so that opening a FIFO planted in the folder returns at once; it is refused below.
    posix::UniqueFd fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t got = ::read(fd.get(), buffer, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace platform
