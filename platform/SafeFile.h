#pragma once
// Writing files in folders that other data (imported names, planted links) may have reached first.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Makes `bytes` the whole content of the plain file at `path`, creating it when missing. Never follows a
// symbolic link and refuses anything but a regular file with a single link (a FIFO, a device or a hard-linked
// file in the way is left alone). The file is writable by its owner only (0644 at most, an existing file's group
// and others' write bits taken away), whatever the umask. false when nothing was written.
[[nodiscard]] bool WriteFileNoFollow(const std::u16string& path, const std::string& bytes);

// true when `path` is a plain file with a single link (not followed when it is a symbolic link) whose whole
// content is `bytes`. Lets a rewrite that would change nothing leave the file alone.
bool FileHoldsExactly(const std::u16string& path, const std::string& bytes);

// Puts `bytes` in place of the file at `path` only once they are complete on disk: written to a new owner-only
// (0600) file beside it, flushed, then renamed over it, so the old file stays whole when anything fails. The
// result is owner-only whatever the old file's mode was. false when the file could not be replaced.
[[nodiscard]] bool ReplaceFilePrivately(const std::u16string& path, const std::string& bytes);

// The size in bytes of the file at `path` (links followed); nullopt when there is no such file to look at.
std::optional<std::uint64_t> FileSizeOf(const std::u16string& path);

// true when something (a file, a folder, a link) is at `path`.
bool PathExists(const std::u16string& path);

// The whole content of the file at `path`; nullopt when it cannot be opened or read (a missing file included).
std::optional<std::string> ReadFileBytes(const std::u16string& path);

} // namespace platform
