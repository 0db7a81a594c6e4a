#pragma once
// When the agent ends the session by itself. Per-user REG_DWORD values in HKEY_CURRENT_USER "Software\Orvanta",
// read afresh at every use so that a change on the options page counts at once:
//   "LogoffOnLock"       1 (default): log off when the screen locks or the session is locked
//   "LogoffOnSuspend"    1 (default): log off before the computer suspends
//   "IdleLogoffMinutes"  0 (default, off): log off after this many minutes without input on the desktop
// A value that is missing, or is not a REG_DWORD, reads as its default.
#include <cstdint>

struct SecuritySettings {
    static constexpr const char16_t* kKey = u"Software\\Orvanta";
    static constexpr const char16_t* kLogoffOnLockValue = u"LogoffOnLock";
    static constexpr const char16_t* kLogoffOnSuspendValue = u"LogoffOnSuspend";
    static constexpr const char16_t* kIdleLogoffMinutesValue = u"IdleLogoffMinutes";
    // A day: more is no longer a time away from the keyboard, and minutes in milliseconds stay far from overflow.
    static constexpr std::uint32_t kMaxIdleMinutes = 1440;

    bool logoffOnLock = true;
    bool logoffOnSuspend = true;
    std::uint32_t idleLogoffMinutes = 0; // 0: off; larger values than kMaxIdleMinutes read as kMaxIdleMinutes

    static SecuritySettings Read();
    // Writes all three values; false when the registry could not be written.
    [[nodiscard]] bool Write() const;
};
