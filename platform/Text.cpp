/*
 * Converts between UTF-16 and UTF-8 with Boost.Locale, and between UTF-16 and its little-endian
 * byte form by hand. Both UTF-8 conversions skip invalid sequences, while the validity check stops
 * at the first one.
 */
#include "platform/Text.h"

#include <boost/locale/encoding_utf.hpp>

namespace platform {

using boost::locale::conv::conversion_error;
using boost::locale::conv::skip;
using boost::locale::conv::stop;
using boost::locale::conv::utf_to_utf;

std::string ToAnsi(std::u16string_view text)
{
    return utf_to_utf<char>(text.data(), text.data() + text.size(), skip);
}

std::u16string FromAnsi(std::string_view bytes)
{
    return utf_to_utf<char16_t>(bytes.data(), bytes.data() + bytes.size(), skip);
}

bool IsValidUtf8(std::string_view bytes)
{
    try {
        // The stop policy throws conversion_error at the first invalid sequence, so a conversion
        // that finishes proves every byte valid; its result is thrown away.
        static_cast<void>(utf_to_utf<char16_t>(bytes.data(), bytes.data() + bytes.size(), stop));
        return true;
    } catch (const conversion_error&) {
        return false;
    }
}

std::vector<std::uint8_t> ToUtf16Le(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes(2 * text.size());
    CopyUtf16Le(text, bytes.data(), bytes.size());
    return bytes;
}

std::size_t CopyUtf16Le(std::u16string_view text, std::uint8_t* out, std::size_t capacity)
{
    std::size_t written = 0;
    for (std::size_t i = 0; i < text.size() && written < capacity; ++i) {
        out[written++] = static_cast<std::uint8_t>(text[i] & 0xFF);
        // With an odd capacity the last unit keeps only its low byte: u"AB" into 3 bytes writes 41
        // 00 42 and returns 3.
        if (written < capacity)
            out[written++] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    return written;
}

std::u16string FromUtf16Le(const std::uint8_t* bytes, std::size_t length)
{
    std::u16string text;
    text.reserve(length / 2);
    // The test i + 1 < length keeps both bytes of a pair inside the buffer, so 5 bytes give 2
    // units and the fifth byte is ignored.
    for (std::size_t i = 0; i + 1 < length; i += 2)
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

} // namespace platform
