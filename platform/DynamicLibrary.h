#pragma once
// Loading shared libraries by path, and finding which loaded file holds a piece of code.
#include <memory>
#include <string>

namespace platform {

class DynamicLibrary {
public:
    // Loads the library at `path` with its symbols resolved now and kept to itself; null when it cannot be
    // loaded (`error` then says why, in the loader's words). The library's code stays mapped until the process
    // ends, also after the last close.
    static std::unique_ptr<DynamicLibrary> Open(const std::u16string& path, std::string& error);

    ~DynamicLibrary(); // closes it
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The address of an exported function or object; null when the library exports no such name.
    void* Symbol(const char* name) const;

    // Casts the exported function to its type; null when missing.
    template <typename Function>
    Function FunctionOf(const char* name) const
    {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

// Why the library file at `path` may not be loaded into a process of this user, whose constructors would run
// before anything could be checked: the path is not absolute (it would resolve against whatever the working
// folder is), it names no regular file, the file or its folder belongs to someone other than this user or root,
// the file may be written by its group or others, or the folder by others (unless sticky). Empty when it may be
// loaded.
std::string UntrustedLibraryReason(const std::u16string& path);

// The absolute path of the loaded library (or program) file that holds `address`, as the loader has it mapped;
// empty when no loaded file holds it.
std::u16string LoadedModuleFile(const void* address);

// The folder of that file, without a trailing separator; empty when unknown.
std::u16string LoadedModuleFolder(const void* address);

} // namespace platform
