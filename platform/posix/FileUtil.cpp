/*
 * Implements the POSIX helpers: environment lookups, parent-folder splitting, recursive folder
 * creation, whole-file reads, full writes and file replacement. ReplaceFile builds its temporary
 * file from ParentFolder so it sits beside the target on the same file system, writes it through
 * WriteAll, then renames it over the target in one step.
 */
#include "platform/posix/FileUtil.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform::posix {

std::optional<std::string> Env(const char* name)
{
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> EnvPath(const char* name)
{
    auto value = Env(name);
    if (!value || (*value)[0] != '/')
        return std::nullopt;
    return value;
}

std::string ParentFolder(const std::string& path)
{
    // "a/b" gives "a", "/a" gives "/", "a" gives ".", and "/a/b/" gives "/a/b".
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool MakeFolders(const std::string& path, mode_t mode)
{
    struct stat info {};
    if (path.empty())
        return false;
    // An existing non-folder fails rather than being replaced.
    if (::stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    const std::string parent = ParentFolder(path);
    // Recursion stops at "/" (its own parent) and at "." for relative paths: "a/b/c" makes "a",
    // then "a/b", then "a/b/c".
    if (parent != path && parent != "." && !MakeFolders(parent, mode))
        return false;
    if (::mkdir(path.c_str(), mode) == 0)
        return true;
    // Another process may create the folder between stat and mkdir; EEXIST then succeeds if it is
    // a folder.
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::string> ReadWholeFile(const std::string& path, bool* missing)
{
    // Non-blocking, so that a FIFO or a device put in a settings file's place cannot hang the open or the read;
    // only a regular file is read.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (missing)
        *missing = !fd && errno == ENOENT;
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write that takes nothing would loop forever, so it fails.
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode, bool keepMode)
{
    struct stat old {};
    if (keepMode && ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    std::string temp = ParentFolder(path) + "/.orvanta-XXXXXX";
    // mkostemp replaces the X's with a unique name and creates the file exclusively.
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd)
        return false;
    // fsync before rename, so after a crash the name never points at unflushed data.
    const bool written = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    fd.reset();
    // On any failure the temporary file is removed and the target is left untouched.
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace platform::posix
