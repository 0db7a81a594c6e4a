/*
 * Formats a GUID as braced upper-case hex text and parses such text back, accepting either letter
 * case. Both directions use the same grouping: Data1, Data2 and Data3 as hex groups written high
 * digit first, then Data4 byte by byte, with a dash after its second byte.
 */
#include "platform/com/Guid.h"

namespace com {

namespace {

void AppendHex(std::u16string& out, std::uint64_t value, int digits)
{
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    // Writes the lowest `digits` nibbles, most significant first: 0x2A with 4 digits gives 002A,
    // and any higher bits are dropped.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::u16string GuidToString(const GUID& guid)
{
    std::u16string text = u"{";
    AppendHex(text, guid.Data1, 8);
    text += u'-';
    AppendHex(text, guid.Data2, 4);
    text += u'-';
    AppendHex(text, guid.Data3, 4);
    text += u'-';
    for (int i = 0; i < 8; ++i) {
        // The first two bytes of Data4 form the fourth group, and the other six form the last.
        if (i == 2)
            text += u'-';
        AppendHex(text, guid.Data4[i], 2);
    }
    text += u'}';
    return text;
}

std::optional<GUID> GuidFromString(std::u16string_view text)
{
    // {8-4-4-4-12}: 38 characters, dashes at fixed places.
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}')
        return std::nullopt;
    std::uint8_t bytes[16] = {};
    int count = 0;
    for (std::size_t i = 1; i < 37; ++i) {
        // Positions 9, 14, 19 and 24 hold the dashes after the groups of 8, 4, 4 and 4 digits,
        // counting the brace as position 0.
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (text[i] != u'-')
                return std::nullopt;
            continue;
        }
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[count++] = static_cast<std::uint8_t>(high * 16 + low);
        // This extra step and the loop's own step pass over the two digits of one byte, so the 32
        // digits fill exactly 16 bytes.
        ++i;
    }
    GUID guid;
    // Data1 is rebuilt high byte first, in the order the text shows it.
    guid.Data1 =
        (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    return guid;
}

} // namespace com
