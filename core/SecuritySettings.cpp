/*
 * Loads and stores the three log-off settings as per-user registry numbers. Read starts from the
 * struct's defaults and replaces only the values that exist and read as numbers. It clamps the
 * idle minutes to kMaxIdleMinutes. Write stores all three values with the same clamp.
 */
#include "core/SecuritySettings.h"

#include <algorithm>
#include <optional>

#include "platform/Registry.h"

namespace {

std::optional<std::uint32_t> ReadNumber(const char16_t* valueName)
{
    const auto value = platform::RegQueryValue(platform::Hive::CurrentUser, SecuritySettings::kKey, valueName);
    // A value that exists but gives no number counts as missing, so the default stays.
    return value ? value->Number() : std::nullopt;
}

bool WriteNumber(const char16_t* valueName, std::uint32_t number)
{
    return platform::RegSetValue(platform::Hive::CurrentUser, SecuritySettings::kKey, valueName,
                                 platform::RegValue::Dword(number));
}

} // namespace

SecuritySettings SecuritySettings::Read()
{
    SecuritySettings settings;
    if (const auto lock = ReadNumber(kLogoffOnLockValue))
        settings.logoffOnLock = *lock != 0;
    if (const auto suspend = ReadNumber(kLogoffOnSuspendValue))
        settings.logoffOnSuspend = *suspend != 0;
    if (const auto minutes = ReadNumber(kIdleLogoffMinutesValue))
        settings.idleLogoffMinutes = std::min(*minutes, kMaxIdleMinutes);
    return settings;
}

bool SecuritySettings::Write() const
{
    // All three are tried, so one failure does not keep the others from being stored.
    const bool lock = WriteNumber(kLogoffOnLockValue, logoffOnLock ? 1 : 0);
    const bool suspend = WriteNumber(kLogoffOnSuspendValue, logoffOnSuspend ? 1 : 0);
    // The clamp is applied on writing too, so a value stored from here is never above the limit.
    const bool idle = WriteNumber(kIdleLogoffMinutesValue, std::min(idleLogoffMinutes, kMaxIdleMinutes));
    return lock && suspend && idle;
}
