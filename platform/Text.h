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

// ASCII case folding, the way names in the stored formats (registry keys and values, INI sections and keys,
// shortcut extensions, address schemes) compare: only A-Z change, whatever the locale.
constexpr char16_t AsciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::u16string AsciiLowered(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix);
bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix);

// The little-endian UTF-16 bytes the stored formats use (registry texts, key material, checksums): two bytes
// a unit, low byte first.
std::vector<std::uint8_t> ToUtf16Le(std::u16string_view text);
// As many of those bytes as fit in `capacity` (a last unit may be cut after its low byte); returns the count.
std::size_t CopyUtf16Le(std::u16string_view text, std::uint8_t* out, std::size_t capacity);
// The units of such bytes; an odd last byte is dropped.
std::u16string FromUtf16Le(const std::uint8_t* bytes, std::size_t length);

} // namespace platform
