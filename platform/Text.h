#pragma once
// UTF-16 is the suite's string type; the "ANSI code page" is UTF-8, fixed, whatever the locale says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Invalid sequences are dropped rather than guessed at.
std::string ToAnsi(std::u16string_view text);
std::u16string FromAnsi(std::string_view bytes);
// Whether the bytes are UTF-8 throughout, so that FromAnsi drops nothing.
bool IsValidUtf8(std::string_view bytes);

// Paths and environment values on this system are UTF-8 byte strings.
inline std::string ToNative(std::u16string_view text)
{
    return ToAnsi(text);
}
inline std::u16string FromNative(std::string_view bytes)
{
    return FromAnsi(bytes);
}

// The little-endian UTF-16 bytes the stored formats use (registry texts, key material, checksums): two bytes
// a unit, low byte first.
std::vector<std::uint8_t> ToUtf16Le(std::u16string_view text);
// As many of those bytes as fit in `capacity` (a last unit may be cut after its low byte); returns the count.
std::size_t CopyUtf16Le(std::u16string_view text, std::uint8_t* out, std::size_t capacity);
// The units of such bytes; an odd last byte is dropped.
std::u16string FromUtf16Le(const std::uint8_t* bytes, std::size_t length);

} // namespace platform
