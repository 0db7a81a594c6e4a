/*
 * Builds the address that a shortcut carries by appending "?" and the decimal CRC-16 of the entry
 * name to the site URL. The CRC is taken over the name's UTF-16LE bytes, using boost's CRC with
 * the parameters fixed in the ShortcutCrc alias.
 */
#include "core/ShortcutUrl.h"

#include <boost/crc.hpp>
#include <vector>

#include "platform/Text.h"

namespace {
// Polynomial 0x8005, initial value 0, no reflection, no final XOR.
using ShortcutCrc = boost::crc_optimal<16, 0x8005, 0, 0, false, false>;
} // namespace

std::uint16_t Crc16(const std::uint8_t* bytes, std::size_t length)
{
    ShortcutCrc crc;
    crc.process_bytes(bytes, length);
    return crc.checksum();
}

std::uint16_t NameChecksum(std::u16string_view name)
{
    const std::vector<std::uint8_t> bytes = platform::ToUtf16Le(name);
    return Crc16(bytes.data(), bytes.size());
}

std::u16string MakeShortcutUrl(std::u16string_view url, std::u16string_view name)
{
    std::u16string result(url);
    result += u'?';
    // The checksum is 0 to 65535, so it has one to five digits with no padding. Those ASCII digits
    // widen to char16_t unchanged.
    const std::string digits = std::to_string(NameChecksum(name));
    result.append(digits.begin(), digits.end());
    return result;
}
