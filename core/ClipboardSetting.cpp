/*
 * Reads the clipboard clear delay from the user's registry key, falling back to the default when
 * the value is absent or out of range.
 */
#include "core/ClipboardSetting.h"

#include <optional>

#include "platform/Registry.h"

namespace ClipboardSetting {
namespace {

constexpr const char16_t* kUserKey = u"Software\\Orvanta";
constexpr const char16_t* kValue = u"ClipboardClearSeconds";

std::optional<std::uint32_t> Stored()
{
    const auto value = platform::RegQueryValue(platform::Hive::CurrentUser, kUserKey, kValue);
    const auto number = value ? value->Number() : std::nullopt;
    // Zero or above kMaxSeconds counts as not stored, so IsStored is false.
    if (!number || *number == 0 || *number > kMaxSeconds)
        return std::nullopt;
    return number;
}

} // namespace

std::uint32_t ClearSeconds()
{
    return Stored().value_or(kDefaultSeconds);
}

bool IsStored()
{
    return Stored().has_value();
}

} // namespace ClipboardSetting
