/*
 * Table-driven tests of the Base64 encoder and decoder. Encode rows check the exact text against
 * standard vectors and decode it back. Decode rows pin the decoder's lenient group rules: it reads
 * groups of four characters, and a trailing partial group yields nothing. A padded group ends
 * decoding, and characters outside the alphabet count as zero. Further tests check that a buffer
 * that is too small fails without writing anything, and that every byte value round-trips; PrintTo
 * and the naming lambdas give each row a readable test name.
 */
#include "core/Base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Copies each char as one byte, so embedded NUL or high bytes such as "\xfb" survive unchanged.
std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

struct EncodeCase {
    const char* name;
    // A std::string rather than a C string, so a row can hold bytes such as NUL.
    std::string bytes;
    const char* text;
};

// Names the row in test listings.
void PrintTo(const EncodeCase& row, std::ostream* os)
{
    *os << row.name;
}

// RFC 4648 section 10 test vectors, and a row for "+" and "/".
const EncodeCase kEncodeCases[] = {
    {"Empty", "", ""},
    {"OneByteEndsInTwoPads", "f", "Zg=="},
    {"TwoBytesEndInOnePad", "fo", "Zm8="},
    {"ThreeBytesNoPad", "foo", "Zm9v"},
    {"FourBytes", "foob", "Zm9vYg=="},
    {"FiveBytes", "fooba", "Zm9vYmE="},
    {"SixBytes", "foobar", "Zm9vYmFy"},
    {"PlusAndSlash", "\xfb\xff\xbf", "+/+/"},
};

class Base64EncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(Base64EncodeTest, EncodesAndDecodesBack)
{
    const auto bytes = Bytes(GetParam().bytes);
    const std::string text = Base64Encode(bytes.data(), bytes.size());
    EXPECT_EQ(text, GetParam().text);

    // Decoding into exactly bytes.size() bytes shows the decoder needs no spare room; for the
    // Empty row the buffer is empty and the length must come back 0.
    std::vector<std::uint8_t> decoded(bytes.size());
    std::size_t length = 99;
    ASSERT_TRUE(Base64Decode(text, decoded.data(), decoded.size(), length));
    EXPECT_EQ(length, bytes.size());
    EXPECT_EQ(decoded, bytes);
}

// The lambda turns each row's name into the test suffix, so a failure reads as
// Base64/Base64EncodeTest.EncodesAndDecodesBack/OneByteEndsInTwoPads.
INSTANTIATE_TEST_SUITE_P(Base64, Base64EncodeTest, testing::ValuesIn(kEncodeCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct DecodeCase {
    const char* name;
    std::string text;
    std::string bytes;
};

void PrintTo(const DecodeCase& row, std::ostream* os)
{
    *os << row.name;
}

// Traced rows: "Zm9vYmE" has the full group "Zm9v" giving "foo" and a three-character tail that
// gives nothing. "Zm8=Zm9v" gives "fo" from its padded group and then stops, so the second group
// is never read. In "Zm=vZm9v" one '=' in the third place still counts as one pad, so the group
// gives two bytes and decoding stops.
const DecodeCase kDecodeCases[] = {
    {"OneCharGivesNothing", "Z", ""},
    {"TwoCharsGiveNothing", "Zm", ""},
    {"ThreeCharsGiveNothing", "Zm9", ""},
    {"ShortTailIgnored", "Zm9vYmE", "foo"},
    {"OnePadStopsDecoding", "Zm8=Zm9v", "fo"},
    {"TwoPadsStopDecoding", "Zg==Zm9v", "f"},
    {"ThreePadsGiveNothingAndStop", "Zm9vZ===Zm9v", "foo"},
    {"FourPadsGiveNothingAndStop", "====Zm9v", ""},
    {"PadCountedAnywhereInGroup", "Zm=vZm9v", "f`"},
    {"OutsideAlphabetCountsAsZero", "Z!==", "d"},
    {"NulCountsAsZero", std::string("Zm\0v", 4), "f`/"},
};

class Base64DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(Base64DecodeTest, FollowsGroupRules)
{
    // Sixteen pre-filled bytes are enough for every row; after the resize only the `length` bytes
    // actually reported are compared.
    std::vector<std::uint8_t> decoded(16, 0xEE);
    std::size_t length = 99;
    ASSERT_TRUE(Base64Decode(GetParam().text, decoded.data(), decoded.size(), length));
    ASSERT_LE(length, decoded.size());
    decoded.resize(length);
    EXPECT_EQ(decoded, Bytes(GetParam().bytes));
}

INSTANTIATE_TEST_SUITE_P(Base64, Base64DecodeTest, testing::ValuesIn(kDecodeCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Base64, DecodeIntoTooSmallBufferFailsWritingNothing)
{
    struct Case {
        const char* text;
        std::size_t capacity;
    };
    // Each case needs exactly one byte more than its capacity: "Zm9vYmFy" gives 6 into 5,
    // "Zm9vYg==" gives 4 into 3, and "Zg==" gives 1 into 0.
    for (const Case c : {Case{"Zm9vYmFy", 5}, Case{"Zm9vYg==", 3}, Case{"Zg==", 0}}) {
        std::vector<std::uint8_t> decoded(8, 0xEE);
        std::size_t length = 99;
        EXPECT_FALSE(Base64Decode(c.text, decoded.data(), c.capacity, length)) << c.text;
        EXPECT_EQ(length, 99u);
        EXPECT_EQ(decoded, std::vector<std::uint8_t>(8, 0xEE)) << c.text;
    }
    // Exactly enough room, and no room needed.
    std::vector<std::uint8_t> decoded(6);
    std::size_t length = 0;
    EXPECT_TRUE(Base64Decode("Zm9vYmFy", decoded.data(), 6, length));
    EXPECT_EQ(length, 6u);
    // Three characters form no full group and produce nothing, so a null buffer with zero capacity
    // succeeds with length 0.
    EXPECT_TRUE(Base64Decode("Zm9", nullptr, 0, length));
    EXPECT_EQ(length, 0u);
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::vector<std::uint8_t> bytes(256);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    // Lengths 254, 255 and 256 leave remainders 2, 0 and 1 after division by 3, so the last group
    // ends in one pad, no pad and two pads.
    for (std::size_t length : {254u, 255u, 256u}) {
        const std::string text = Base64Encode(bytes.data(), length);
        // Four characters per started group of three: 256 bytes give (256 + 2) / 3 * 4 = 86 * 4 =
        // 344.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        std::vector<std::uint8_t> decoded(length);
        std::size_t decodedLength = 0;
        ASSERT_TRUE(Base64Decode(text, decoded.data(), decoded.size(), decodedLength));
        EXPECT_EQ(decodedLength, length);
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), bytes.begin()));
    }
}

} // namespace
