#pragma once
// Listing a folder and reading the start of a file, for readers of folders that other programs fill.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The names of every entry of `folder` (files, folders and anything else, "." and ".." included), in the order
// the file system lists them. nullopt when the folder cannot be listed.
std::optional<std::vector<std::u16string>> ListFolderEntries(const std::u16string& folder);

// At most `limit` bytes from the start of the regular file at `path` (a link is followed). Never blocks on a
// FIFO or a device: anything but a regular file gives nullopt, as does a file that cannot be opened or read.
std::optional<std::string> ReadFileStart(const std::u16string& path, std::size_t limit);

} // namespace platform
