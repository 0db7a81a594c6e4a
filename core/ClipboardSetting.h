#pragma once
// How long a copied user name or password stays on the clipboard: the user's registry value
// "ClipboardClearSeconds" (REG_DWORD) under HKEY_CURRENT_USER\Software\Orvanta, beside the suite's other settings.
#include <cstdint>

namespace ClipboardSetting {

inline constexpr std::uint32_t kDefaultSeconds = 10;
inline constexpr std::uint32_t kMaxSeconds = 3600;

// The stored delay; the default when the value is missing, not a number, 0 (a copy would never clear) or above
// the maximum.
std::uint32_t ClearSeconds();

// Whether the stored value is used (for the status report: a value that was ignored is worth saying).
bool IsStored();

} // namespace ClipboardSetting
