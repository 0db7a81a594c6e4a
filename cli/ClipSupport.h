#pragma once
// Copying a site value from the command line: the copy is served until it clears (after the delay, or at once on
// Ctrl+C or another termination signal), so the command returns only once the clipboard no longer holds it.
#include <cstdint>
#include <string>

namespace cli {

// The delay the user set (or the default) when `seconds` is 0.
std::uint32_t ClearDelay(std::uint32_t seconds);

// Copies `value`, says what was copied (`what`, e.g. "the password of example") and when it clears, waits, and
// says how it ended. The exit code: 0, or 1 when copying is not available here.
int CopyUntilCleared(const std::u16string& value, const std::string& what, std::uint32_t seconds);

} // namespace cli
