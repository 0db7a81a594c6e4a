#pragma once
// Writing files in folders that other data (imported names, planted links) may have reached first.
#include <string>

namespace platform {

// Makes `bytes` the whole content of the plain file at `path`, creating it when missing. Never follows a
// symbolic link and refuses anything but a regular file with a single link (a FIFO, a device or a hard-linked
// file in the way is left alone). false when nothing was written.
[[nodiscard]] bool WriteFileNoFollow(const std::u16string& path, const std::string& bytes);

} // namespace platform
