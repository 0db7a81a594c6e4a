/*
 * Creates private files and folders, and checks that an existing path belongs to the effective
 * user and cannot be written by group or others. Problems come back as readable reasons, where an
 * empty string means none was found. CreateCheckedPrivateFolder creates any missing levels and
 * then runs the ownership check on the final folder.
 */
#include "platform/PrivateFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {

bool CreatePrivateFile(const std::u16string& path)
{
    const std::string native = ToNative(path);
    // O_EXCL: never take over or re-mode a file (or follow a link) that is already there.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A file that already exists counts as success and is left as it is.
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    return true;
}

namespace {

std::u16string ReasonFor(const struct stat& info)
{
    if (info.st_uid != ::geteuid())
        return u"it is owned by another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return u"it can be written by other users";
    return {};
}

bool MakePrivateFolders(const std::string& path, std::u16string& reason)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) {
            reason = u"it is not a folder";
            return false;
        }
        return true;
    }
    const std::string parent = posix::ParentFolder(path);
    // Recurses up to the first existing ancestor, then creates levels top-down; it stops when the
    // parent equals the path itself or is ".".
    if (parent != path && parent != "." && !MakePrivateFolders(parent, reason))
        return false;
    // mkdir's mode is masked by the umask; chmod is not, and a folder made here is ours to set.
    if (::mkdir(path.c_str(), 0700) == 0)
        return ::chmod(path.c_str(), 0700) == 0 || (reason = FromNative(std::strerror(errno)), false);
    // Another process may make the folder between the stat and the mkdir; a folder found now
    // counts as made.
    if (errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    reason = FromNative(std::strerror(errno));
    return false;
}

} // namespace

std::u16string UnsafeOwnershipReason(const std::u16string& path)
{
    struct stat info {};
    // A path that cannot be stat'ed yields no reason.
    if (::stat(ToNative(path).c_str(), &info) != 0)
        return {};
    return ReasonFor(info);
}

std::u16string CreateCheckedPrivateFolder(const std::u16string& path)
{
    std::u16string reason;
    if (!MakePrivateFolders(ToNative(path), reason))
        return reason;
    return UnsafeOwnershipReason(path);
}

} // namespace platform
