#include "core/ShortcutUrl.h"

namespace {

std::uint16_t Crc16Update(std::uint16_t crc, std::uint8_t byte)
{
    crc ^= static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
        crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x8005 : crc << 1);
    return crc;
}

} // namespace

std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t length)
{
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < length; ++i)
        crc = Crc16Update(crc, bytes[i]);
    return crc;
}

std::uint16_t NameChecksum(std::u16string_view name)
{
    std::uint16_t crc = 0;
    for (char16_t unit : name) {
        crc = Crc16Update(crc, static_cast<std::uint8_t>(unit & 0xFF));
        crc = Crc16Update(crc, static_cast<std::uint8_t>(unit >> 8));
    }
    return crc;
}

std::u16string MakeShortcutUrl(std::u16string_view url, std::u16string_view name)
{
    std::u16string result(url);
    result += u'?';
    const std::string digits = std::to_string(NameChecksum(name));
    result.append(digits.begin(), digits.end());
    return result;
}
