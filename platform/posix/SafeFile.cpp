#include "platform/SafeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {

bool WriteFileNoFollow(const std::u16string& path, const std::string& bytes)
{
    // Non-blocking so that a FIFO in the way cannot hang the caller; it is refused below.
    posix::UniqueFd file(
        ::open(ToNative(path).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!file)
        return false;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1)
        return false;
    // What is written here is read by other programs (a browser reads the host's path from it): no one else may
    // change it afterwards, whatever the umask was when it was made.
    if ((info.st_mode & (S_IWGRP | S_IWOTH | S_IXUSR | S_IXGRP | S_IXOTH)) != 0 &&
        ::fchmod(file.get(), info.st_mode & 0644) != 0)
        return false;
    // Truncating a file that is already empty (a new one) is not free: the file system then flushes it on close.
    if (info.st_size != 0 && ::ftruncate(file.get(), 0) != 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return ::close(file.release()) == 0;
}

bool FileHoldsExactly(const std::u16string& path, const std::string& bytes)
{
    posix::UniqueFd file(::open(ToNative(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        static_cast<std::size_t>(info.st_size) != bytes.size())
        return false;
    std::string content(bytes.size() + 1, '\0'); // one more: a file that grew meanwhile does not match
    std::size_t done = 0;
    for (;;) {
        const ssize_t got = ::read(file.get(), content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
        if (done == content.size())
            break;
    }
    return done == bytes.size() && content.compare(0, done, bytes) == 0;
}

bool ReplaceFilePrivately(const std::u16string& path, const std::string& bytes)
{
    const std::string native = ToNative(path);
    if (native.empty() || !posix::ReplaceFile(native, bytes, 0600, false))
        return false;
    // The rename itself must reach the disk before the caller reports the file as written.
    posix::UniqueFd folder(::open(posix::ParentFolder(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder && ::fsync(folder.get()) == 0;
}

std::optional<std::uint64_t> FileSizeOf(const std::u16string& path)
{
    struct stat info {};
    if (::stat(ToNative(path).c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool PathExists(const std::u16string& path)
{
    struct stat info {};
    return ::lstat(ToNative(path).c_str(), &info) == 0;
}

std::optional<std::string> ReadFileBytes(const std::u16string& path)
{
    return posix::ReadWholeFile(ToNative(path));
}

} // namespace platform
