/*
 * Loads shared libraries through dlopen and finds which loaded file holds a given address.
 * UntrustedLibraryReason checks a path before it is opened and returns a reason in words, or an
 * empty string when every check passes. Open loads the library with all symbols bound at once,
 * kept local, and kept mapped after the destructor's dlclose, so addresses taken through Symbol
 * stay mapped. LoadedModuleFile prefers the name dladdr reports and falls back to /proc/self/maps
 * when that name is relative.
 */
#include "platform/DynamicLibrary.h"

#include <cinttypes>
#include <cstdio>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {

namespace {

// The file that /proc/self/maps lists for the mapping holding `address`; used when the loader kept a relative
// name (a library opened by a relative path).
std::string MappedFileOf(const void* address)
{
    // Without a readable /proc there is nothing to scan, and no name is found.
    auto maps = posix::ReadWholeFile("/proc/self/maps");
    if (!maps)
        return {};
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::size_t start = 0;
    while (start < maps->size()) {
        auto end = maps->find('\n', start);
        if (end == std::string::npos)
            end = maps->size();
        const std::string line = maps->substr(start, end - start);
        // On a last line without a newline, end + 1 passes the size and ends the loop.
        start = end + 1;
        std::uintptr_t low = 0;
        std::uintptr_t high = 0;
        int nameAt = -1;
        // A line reads "low-high perms offset dev inode path"; the four fields after the range are
        // skipped and %n marks where the path begins, staying -1 when a field is absent. Example:
        // "7f00-7f10 r-xp 0 08:01 42 /lib/x.so" with address 0x7f08 gives "/lib/x.so".
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %*s %*s %*s %n", &low, &high, &nameAt) < 2 ||
            nameAt < 0)
            continue;
        if (wanted >= low && wanted < high) {
            const std::string name = line.substr(static_cast<std::size_t>(nameAt));
            // The first mapping containing the address decides; an anonymous mapping or a pseudo
            // name such as "[heap]" gives an empty result.
            return !name.empty() && name[0] == '/' ? name : std::string();
        }
    }
    return {};
}

} // namespace

std::string UntrustedLibraryReason(const std::u16string& path)
{
    const std::string native = ToNative(path);
    // A relative path would be found through the loader's search rules, so only absolute paths
    // pass.
    if (native.empty() || native[0] != '/')
        return "its path is not absolute";
    // Root counts as owner besides the effective user.
    const auto ownedHere = [](const struct stat& info) { return info.st_uid == ::geteuid() || info.st_uid == 0; };
    struct stat info {};
    // stat follows symbolic links, so the checks apply to the file a link points to.
    if (::stat(native.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return "it is not a regular file";
    if (!ownedHere(info) || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "it belongs to another user or others may change it";
    // Others writing the folder could put another file in its place; a sticky folder keeps them from that.
    struct stat folder {};
    // A folder writable by others passes only with the sticky bit set: /tmp (root, 1777) passes, a
    // 0777 folder fails.
    if (::stat(posix::ParentFolder(native).c_str(), &folder) != 0 || !ownedHere(folder) ||
        ((folder.st_mode & S_IWOTH) != 0 && (folder.st_mode & S_ISVTX) == 0))
        return "its folder belongs to another user or others may change it";
    return {};
}

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::u16string& path, std::string& error)
{
    const std::string native = ToNative(path);
    if (native.empty()) {
        error = "no library path";
        return nullptr;
    }
    // Kept mapped after the last close: libraries on Qt leave process-wide state behind that must stay valid.
    void* handle = ::dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        // dlerror gives the loader's last message; when there is none a generic one is used.
        const char* reason = ::dlerror();
        error = reason ? reason : "cannot be loaded";
        return nullptr;
    }
    // The object takes the handle and closes it in its destructor.
    return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

DynamicLibrary::~DynamicLibrary()
{
    ::dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name) const
{
    // Null both when the symbol is missing and when its value is null.
    return ::dlsym(handle_, name);
}

std::u16string LoadedModuleFile(const void* address)
{
    Dl_info info{};
    // Zero means the address lies in no loaded object.
    if (::dladdr(address, &info) == 0)
        return {};
    if (info.dli_fname && info.dli_fname[0] == '/')
        return FromNative(info.dli_fname);
    return FromNative(MappedFileOf(address));
}

std::u16string LoadedModuleFolder(const void* address)
{
    const std::string file = ToNative(LoadedModuleFile(address));
    // Empty when the module is unknown; otherwise everything before the last slash.
    return file.empty() ? std::u16string() : FromNative(posix::ParentFolder(file));
}

} // namespace platform
