#pragma once
// Listing a folder and reading the start of a file, for readers of folders that other programs fill.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The names of every entry of `folder` (files, folders and anything else, "." and ".." included), in name order
// as ListedBefore sorts them. nullopt when the folder cannot be listed.
std::optional<std::vector<std::u16string>> ListFolderEntries(const std::u16string& folder);

// The order of a folder listing on the file system the suite's stored layouts come from, which its users see
// in every list of files: the names' UTF-16 code units each made upper case (one unit for one unit, the same in
// every locale; surrogates as they are), compared as numbers. Names equal that way (differing only in case)
// keep a fixed order: their own units compared as numbers.
bool ListedBefore(std::u16string_view a, std::u16string_view b);

// At most `limit` bytes from the start of the regular file at `path` (a link is followed). Never blocks on a
// FIFO or a device: anything but a regular file gives nullopt, as does a file that cannot be opened or read.
std::optional<std::string> ReadFileStart(const std::u16string& path, std::size_t limit);

} // namespace platform
