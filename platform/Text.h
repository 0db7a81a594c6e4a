#pragma once
// UTF-16 is the suite's string type; the "ANSI code page" is UTF-8, fixed, whatever the locale says.
#include <string>
#include <string_view>

namespace platform {

// Invalid sequences are dropped rather than guessed at.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view bytes);

// Paths and environment values on this system are UTF-8 byte strings.
inline std::string ToNative(std::u16string_view text)
{
    return ToAnsi(text);
}
inline std::u16string FromNative(std::string_view bytes)
{
    return FromAnsi(bytes);
}

} // namespace platform
