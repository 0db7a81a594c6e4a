/*
 * Encodes bytes into Base64 text and decodes it back under the vault's rules. Encoding takes three
 * bytes at a time and pads the last one or two. Decoding first measures the output group by group,
 * then writes it, using a zero-filled lookup table so that unknown characters decode as 0.
 */
#include "core/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet, "=" included, decode as 0.
constexpr std::array<std::uint8_t, 256> MakeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    for (std::uint8_t i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}
constexpr auto kDecode = MakeDecodeTable();

std::uint8_t ValueOf(char c)
{
    return kDecode[static_cast<unsigned char>(c)];
}

// Bytes a group of four gives: three without "=", then one fewer for each "=", none for three or four.
std::size_t BytesOfGroup(std::string_view group)
{
    std::size_t padding = 0;
    for (char c : group)
        padding += c == '=' ? 1 : 0;
    return padding < 3 ? 3 - padding : 0;
}

} // namespace

std::string Base64Encode(const std::uint8_t* bytes, std::size_t length)
{
    std::string text;
    // Four characters for each started group of three bytes: 5 bytes reserve (5+2)/3*4 = 8.
    text.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t triple =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += kAlphabet[(triple >> 18) & 0x3F];
        text += kAlphabet[(triple >> 12) & 0x3F];
        text += kAlphabet[(triple >> 6) & 0x3F];
        text += kAlphabet[triple & 0x3F];
    }
    // A one-byte tail needs two characters for its 8 bits, a two-byte tail three for its 16, and
    // "=" fills each group to four.
    if (length - i == 1) {
        const std::uint32_t single = std::uint32_t{bytes[i]} << 16;
        text += kAlphabet[(single >> 18) & 0x3F];
        text += kAlphabet[(single >> 12) & 0x3F];
        text += "==";
    } else if (length - i == 2) {
        const std::uint32_t pair = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        text += kAlphabet[(pair >> 18) & 0x3F];
        text += kAlphabet[(pair >> 12) & 0x3F];
        text += kAlphabet[(pair >> 6) & 0x3F];
        text += '=';
    }
    return text;
}

bool Base64Decode(std::string_view text, std::uint8_t* bytes, std::size_t capacity, std::size_t& length)
{
    // Measure first, so that a result too large for the caller's buffer writes nothing at all.
    std::size_t needed = 0;
    // The first group holding "=" ends the count, and a tail of fewer than four characters is
    // skipped: 10 characters with no "=" give 6 bytes.
    for (std::size_t pos = 0; text.size() - pos >= 4; pos += 4) {
        const std::size_t count = BytesOfGroup(text.substr(pos, 4));
        needed += count;
        if (count < 3)
            break;
    }
    if (needed > capacity || (needed && !bytes))
        return false;

    std::size_t written = 0;
    // Walks the same groups the count did, so it stops exactly where measuring stopped.
    for (std::size_t pos = 0; written < needed; pos += 4) {
        const std::string_view group = text.substr(pos, 4);
        const std::uint32_t quad = (std::uint32_t{ValueOf(group[0])} << 18) | (std::uint32_t{ValueOf(group[1])} << 12) |
                                   (std::uint32_t{ValueOf(group[2])} << 6) | ValueOf(group[3]);
        const std::size_t count = BytesOfGroup(group);
        for (std::size_t k = 0; k < count; ++k)
            bytes[written++] = static_cast<std::uint8_t>(quad >> (16 - 8 * k));
    }
    length = needed;
    return true;
}
