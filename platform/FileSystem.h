#pragma once
// Files and folders by UTF-16 path, for the layers above (the shortcut mirror, the installation step, the
// backup files). Links are never followed by the operations that look at or remove a path.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class PathKind { Missing, Folder, File, Other /* a link, a FIFO, a device */, Unknown /* cannot tell */ };

// What is at the path itself (a link is Other, whatever it points at).
PathKind KindOf(const std::u16string& path);

// The longest file name (one path piece, in bytes) the file system takes.
std::size_t MaxFileNameBytes();

// The names in a folder (without "." and ".."), in no particular order; nullopt when it cannot be read.
std::optional<std::vector<std::u16string>> ListFolder(const std::u16string& folder);

// A text that changes whenever an entry is added to, removed from or renamed in the folder: its identity and its
// modification time. nullopt when it cannot be looked at, or when the folder changed so lately (within the last
// two seconds) that a further change might not move the time, which the file system keeps coarsely.
std::optional<std::string> SettledFolderStamp(const std::u16string& folder);

// A text naming the file itself (its device and inode), the same as long as the path leads to that file: another
// file put in its place gives another text. nullopt when nothing is at the path.
std::optional<std::string> FileIdentity(const std::u16string& path);

// Removes the file, link or empty folder at the path; true when nothing is there afterwards (a missing path
// included).
[[nodiscard]] bool RemovePath(const std::u16string& path);

// Makes one folder (its parent must exist), writable by its owner only (0755 at most, whatever the umask); an
// existing one is left as it is. true when a folder is there afterwards.
[[nodiscard]] bool CreateFolder(const std::u16string& folder);

// Makes the folder and its missing parents, and leaves the folder itself to its owner alone (0700).
[[nodiscard]] bool CreatePrivateFolder(const std::u16string& folder);

// The folder's absolute path with links and "." and ".." resolved; nullopt when it is not an existing folder.
std::optional<std::u16string> CanonicalFolder(const std::u16string& folder);

// The whole file; nullopt when it cannot be read (a missing file included).
std::optional<std::string> ReadWholeFile(const std::u16string& path);

// Makes `bytes` the file's content at once (a temporary file beside it, then renamed over it). A new file is
// the owner's alone (0600); an existing one keeps its mode.
[[nodiscard]] bool WriteWholeFile(const std::u16string& path, const std::string& bytes);

} // namespace platform
