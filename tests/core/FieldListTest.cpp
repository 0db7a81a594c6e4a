/*
 * Tests EncodeFieldList and DecodeFieldList, which turn a list of UTF-16 strings into items and
 * back. Each item is a two-byte little-endian length followed by that many UTF-8 bytes. Encoding
 * fails and leaves both the buffer and the length untouched when the list is empty, an item's
 * UTF-8 exceeds kMaxFieldItemBytes, or the whole list does not fit. Decoding stops each item at
 * its first zero byte and gives nullopt for any length that runs past the input or over the limit.
 */
#include "core/FieldList.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> Encode(const FieldList& list)
{
    // The buffer is large enough for every list these tests encode; only the first length bytes
    // are returned.
    std::array<std::uint8_t, 2048> buffer{};
    std::size_t length = 0;
    EXPECT_TRUE(EncodeFieldList(list, buffer.data(), buffer.size(), length));
    return std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
}

TEST(FieldListTest, EncodesLengthPrefixedUtf8Items)
{
    // Each item is two length bytes and then its UTF-8: 2+4, 2+4 and 2+6, because ï takes two
    // bytes, making 20 in all.
    EXPECT_EQ(Encode({u"text", u"user", u"al\u00efce"}), Bytes(std::string("\x04\x00text\x04\x00user\x06\x00"
                                                                           "al\xc3\xaf"
                                                                           "ce",
                                                                           20)));
}

TEST(FieldListTest, EmptyItemsAreKeptWithTheItemsAfterThem)
{
    const FieldList list = {u"text", u"user", u"", u"password", u"pass", u"x1", u""};
    const auto bytes = Encode(list);
    // The payload is 4+4+0+8+4+2+0 bytes, plus two length bytes for each of the seven items, 36 in
    // all; empty items keep their place.
    EXPECT_EQ(bytes.size(), 4u + 4 + 0 + 8 + 4 + 2 + 0 + 2 * 7);
    EXPECT_EQ(DecodeFieldList(bytes.data(), bytes.size()), list);
}

TEST(FieldListTest, EncodingFailsWithNothingWritten)
{
    // This item is kMaxFieldItemBytes long, the largest accepted, so one more character makes it
    // fail.
    const std::u16string longest(kMaxFieldItemBytes, u'a');
    struct Case {
        const char* what;
        FieldList list;
        std::size_t capacity;
    };
    const Case cases[] = {
        {"empty list", {}, 2048},
        {"item over 259 bytes", {u"text", longest + u"a"}, 2048},
        {"item over 259 bytes in UTF-8", {std::u16string(130, u'\u00e9')}, 2048},
        {"list beyond the buffer", {u"text", u"user", u"alice"}, 18},
    };
    for (const auto& c : cases) {
        std::array<std::uint8_t, 2048> buffer{};
        // The length is preset to 7 so the check can show a failed encode leaves it unchanged, and
        // the zeroed buffer shows nothing was written.
        std::size_t length = 7;
        EXPECT_FALSE(EncodeFieldList(c.list, buffer.data(), c.capacity, length)) << c.what;
        EXPECT_EQ(length, 7u) << c.what;
        EXPECT_EQ(buffer, (std::array<std::uint8_t, 2048>{})) << c.what;
    }
    std::size_t length = 0;
    std::array<std::uint8_t, 261> exact{};
    EXPECT_TRUE(EncodeFieldList({longest}, exact.data(), exact.size(), length));
    // Two length bytes plus 259 bytes fill the 261-byte buffer exactly.
    EXPECT_EQ(length, 261u);
}

TEST(FieldListTest, DecodesUpToTheFirstZeroOfEachItem)
{
    const auto bytes = Bytes(std::string("\x03\x00"
                                         "a\x00"
                                         "b\x00\x00\x01\x00"
                                         "c",
                                         10));
    // The first item claims 3 bytes (a, zero, b) and keeps only a, the second has length 0, and
    // the third holds c, 10 bytes in all; with a size of 0 the result is an empty list, not
    // nullopt.
    EXPECT_EQ(DecodeFieldList(bytes.data(), bytes.size()), (FieldList{u"a", u"", u"c"}));
    EXPECT_EQ(DecodeFieldList(bytes.data(), 0), FieldList{});
}

TEST(FieldListTest, MalformedInputDecodesToNothingAndIsNeverOverread)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A single byte cannot hold a length, the second input leaves one byte after item a, the third
    // claims 5 bytes but has 3, and the last claims 260.
    const Case cases[] = {
        {"lone length byte", std::string("\x01", 1)},
        {"length field cut off after an item", std::string("\x01\x00"
                                                           "a\x05",
                                                           4)},
        {"item cut off", std::string("\x05\x00"
                                     "abc",
                                     5)},
        {"item over 259 bytes", std::string("\x04\x01", 2) + std::string(260, 'a')},
    };
    for (const auto& c : cases) {
        // An exact-size heap copy, so that a read past the end trips the address sanitizer.
        const auto bytes = Bytes(c.bytes);
        EXPECT_EQ(DecodeFieldList(bytes.data(), bytes.size()), std::nullopt) << c.what;
    }
    // Length bytes 03 01 give 259, the largest allowed, and the item decodes whole.
    const auto longest = Bytes(std::string("\x03\x01", 2) + std::string(259, 'a'));
    EXPECT_EQ(DecodeFieldList(longest.data(), longest.size()), FieldList{std::u16string(259, u'a')});
}

} // namespace
