/*
 * Explains in words why a file cannot be opened for reading and writing: the parent folder is
 * checked first, then the file, then this user's access rights. An empty result means no problem
 * was found, including a missing file in a folder that allows creating it.
 */
#include "platform/FileProblem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"

namespace platform {

std::u16string FileOpenProblem(const std::u16string& path)
{
    const std::string file = ToNative(path);
    const std::size_t slash = file.rfind('/');
    // "name" gives ".", "/a" gives "/", and "/x/y" gives "/x".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return FromNative(errno == ENOENT ? "the folder " + folder + " does not exist"
                                          : "the folder " + folder + " cannot be reached: " + std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        return FromNative(folder + " is not a folder");
    if (::stat(file.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return FromNative(std::string("the file cannot be reached: ") + std::strerror(errno));
        // Creating a file needs write and search rights on the folder.
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            return FromNative("the folder " + folder + " is read-only for this user");
        return {};
    }
    if (S_ISDIR(info.st_mode))
        return u"it is a folder, not a file";
    if (::access(file.c_str(), R_OK | W_OK) != 0)
        return FromNative("the file is " + std::string(::access(file.c_str(), R_OK) == 0 ? "read-only" : "unreadable") +
                          " for this user");
    return {};
}

} // namespace platform
