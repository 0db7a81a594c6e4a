/*
 * Builds the raw bytes of registry values and reads them back: texts become little-endian UTF-16
 * followed by a two-byte zero, and numbers become four bytes, low byte first. Reading gives a
 * result only when the type and the length fit.
 */
#include "platform/Registry.h"

#include "platform/Text.h"

namespace platform {

RegValue RegValue::String(const std::u16string& text, std::uint32_t type)
{
    RegValue value;
    value.type = type;
    value.data = ToUtf16Le(text);
    // One zero unit takes two zero bytes, so u"ab" is stored as 61 00 62 00 00 00, six bytes in
    // all.
    value.data.push_back(0); // the terminating zero
    value.data.push_back(0);
    return value;
}

RegValue RegValue::Dword(std::uint32_t number)
{
    RegValue value;
    value.type = REG_DWORD;
    // Low byte first, so 0x12345678 is stored as 78 56 34 12.
    value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                  static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    return value;
}

std::optional<std::u16string> RegValue::Text() const
{
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || data.size() % 2 != 0)
        return std::nullopt;
    std::u16string text = FromUtf16Le(data.data(), data.size());
    // Cutting at the first zero unit drops the terminator and anything stored after it.
    if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos)
        text.resize(end);
    return text;
}

std::optional<std::uint32_t> RegValue::Number() const
{
    if (type != REG_DWORD || data.size() != 4)
        return std::nullopt;
    return static_cast<std::uint32_t>(data[0]) | (static_cast<std::uint32_t>(data[1]) << 8) |
           (static_cast<std::uint32_t>(data[2]) << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
}

} // namespace platform
