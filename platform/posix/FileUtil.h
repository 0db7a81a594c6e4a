#pragma once
// Small POSIX helpers shared by the platform services: owned descriptors, environment, whole-file reads and
// atomic replacement. Every descriptor is opened close-on-exec so that started programs inherit none.
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace platform::posix {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// The variable's value when it is set and not empty.
std::optional<std::string> Env(const char* name);

// Like Env, but only an absolute path counts (relative XDG values are ignored, as the XDG rules say).
std::optional<std::string> EnvPath(const char* name);

// Creates the folder and its missing parents; folders made here get `mode`. true when it exists afterwards.
bool MakeFolders(const std::string& path, mode_t mode);

// The whole regular file; nullopt when it cannot be opened or read, or is no regular file (a FIFO is refused
// without waiting). `missing`, when given, tells whether nothing exists at the path.
std::optional<std::string> ReadWholeFile(const std::string& path, bool* missing = nullptr);

// Writes all of `bytes`, again after an interruption; false when the descriptor fails or takes nothing.
bool WriteAll(int fd, const std::string& bytes);

// Replaces the file's contents at once: a temporary file in the same folder, flushed, then renamed over it.
// The new file gets `mode` (or the old file's mode when keepMode is set and the file exists).
bool ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode, bool keepMode);

// Everything up to the last "/" (the root stays "/").
std::string ParentFolder(const std::string& path);

} // namespace platform::posix
