/*
 * Answers questions about paths and makes or removes files and folders on POSIX, converting each
 * UTF-16 path with ToNative first. Whole-file reads and writes go through the posix helpers, so a
 * write replaces the file in one rename, with mode 0600 or the existing file's mode.
 */
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/stat.h>

#include "platform/FolderListing.h"
#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {

namespace {

bool IsFolder(const std::string& native)
{
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

PathKind KindOf(const std::u16string& path)
{
    struct stat info {};
    // lstat does not follow links, so a symbolic link reports Other even when it points to a
    // folder; ENOTDIR means a path component is a file, so nothing is there.
    if (::lstat(ToNative(path).c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::Missing : PathKind::Unknown;
    if (S_ISDIR(info.st_mode))
        return PathKind::Folder;
    return S_ISREG(info.st_mode) ? PathKind::File : PathKind::Other;
}

std::optional<std::string> FileIdentity(const std::u16string& path)
{
    struct stat info {};
    if (::stat(ToNative(path).c_str(), &info) != 0)
        return std::nullopt;
    // Device and inode together name one file regardless of its path, e.g. "2049:131073".
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino);
}

std::size_t MaxFileNameBytes()
{
    // NAME_MAX bounds one name, counted in native bytes.
    return NAME_MAX;
}

std::optional<std::vector<std::u16string>> ListFolder(const std::u16string& folder)
{
    auto names = ListFolderEntries(folder);
    if (names)
        names->erase(std::remove_if(names->begin(), names->end(),
                                    [](const std::u16string& name) { return name == u"." || name == u".."; }),
                     names->end());
    return names;
}

bool RemovePath(const std::u16string& path)
{
    // std::remove takes a file or an empty folder; a path already gone counts as removed.
    return std::remove(ToNative(path).c_str()) == 0 || errno == ENOENT;
}

std::optional<std::string> SettledFolderStamp(const std::u16string& folder)
{
    struct stat info {};
    if (::stat(ToNative(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A folder changed under two seconds ago gets no stamp: modified at 100 s, at 101 s nullopt,
    // at 102 s a stamp.
    if (now.tv_sec - info.st_mtim.tv_sec < 2)
        return std::nullopt;
    // Joins device, inode, and change and modification times to the nanosecond, so any change of
    // entries or attributes changes it.
    return std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + ':' + std::to_string(info.st_mtim.tv_sec) +
           '.' + std::to_string(info.st_mtim.tv_nsec) + ':' + std::to_string(info.st_ctim.tv_sec) + '.' +
           std::to_string(info.st_ctim.tv_nsec);
}

bool CreateFolder(const std::u16string& folder)
{
    const std::string native = ToNative(folder);
    // Never writable by others, whatever the umask: folders made here may hold files other programs trust.
    return ::mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && IsFolder(native));
}

bool CreatePrivateFolder(const std::u16string& folder)
{
    const std::string native = ToNative(folder);
    // chmod sets exactly 0700 whatever the umask did, and also narrows a folder that already
    // existed.
    return posix::MakeFolders(native, 0700) && IsFolder(native) && ::chmod(native.c_str(), 0700) == 0;
}

std::optional<std::u16string> CanonicalFolder(const std::u16string& folder)
{
    // realpath with a null buffer allocates the result, which the unique_ptr frees; links, "." and
    // ".." are resolved.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(ToNative(folder).c_str(), nullptr), &std::free);
    if (!resolved || !IsFolder(resolved.get()))
        return std::nullopt;
    return FromNative(resolved.get());
}

std::optional<std::string> ReadWholeFile(const std::u16string& path)
{
    return posix::ReadWholeFile(ToNative(path));
}

bool WriteWholeFile(const std::u16string& path, const std::string& bytes)
{
    return posix::ReplaceFile(ToNative(path), bytes, 0600, true);
}

} // namespace platform
