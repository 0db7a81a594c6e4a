#pragma once
// Reading a file that comes from elsewhere (another program's export) with a ceiling on its size, so that a huge
// or endless file cannot take all the memory.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

struct BoundedRead {
    std::optional<std::string> bytes; // the whole file; nullopt when it could not be read or is too large
    bool tooLarge = false;            // the file holds more than the ceiling
};

// The whole regular file at `path` when it holds at most `maxBytes` bytes. Only a regular file is read (a FIFO or
// a device is refused without waiting). With `headOnly`, at most `maxBytes` bytes from the start, never too large.
BoundedRead ReadFileBounded(const std::u16string& path, std::size_t maxBytes, bool headOnly = false);

} // namespace platform
