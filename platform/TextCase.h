#pragma once
// Comparing names without regard to case.
#include <string>
#include <string_view>

namespace platform {

// The text in lower case, character by character over all of Unicode (whatever the process's locale says).
std::u16string FoldCase(std::u16string_view text);

} // namespace platform
