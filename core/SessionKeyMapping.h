#pragma once
// The session block: 1024 shared bytes, byte 0 the logged-on flag, bytes 1..16 the session key.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/SharedBlock.h"

class SessionKeyMapping {
public:
    static constexpr const char16_t* kName = u"{7C4F629C-1895-442e-A5CE-42CBBAA1DC1E}";
    static constexpr std::size_t kSize = 1024;

    using Handle = std::unique_ptr<platform::SharedBlock>;

    // Only the tray agent creates the block and holds the handle for its whole run.
    static Handle Create();
    // The same; on failure `whyNot` names the block's path and the reason.
    static Handle Create(std::string& whyNot);

    static bool IsLoggedOn();
    // true while a running tray agent holds the block (whether or not anyone is logged on).
    static bool IsHeld();
    // The flag byte; the key is copied only when the block could be opened. A flag that is set comes with the
    // whole key that was published with it; a log-off during the read answers 0.
    static std::uint8_t ReadSessionKey(std::uint8_t* key /*16*/);
    [[nodiscard]] static bool Publish(const std::uint8_t* key /*16*/);
    static bool Clear();
};
