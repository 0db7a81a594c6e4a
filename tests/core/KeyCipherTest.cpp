/*
 * Checks KeyCipher against fixed vectors. A SHA-1 digest covers as many bytes of the text's
 * UTF-16LE form as the text has characters. A session key is wrapped and unwrapped with
 * AES-128-CBC without padding, under a cipher key made from the text's first eight characters,
 * padded with zeros. Bad lengths fail without touching the output, and each new session key is
 * random.
 */
#include "core/KeyCipher.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tests/helpers/Hex.h"

namespace {

using testing_support::FromHex;

// A fixed 16-byte session key, so each wrapped row can be compared with bytes computed ahead of
// time.
const auto kSessionKey = FromHex("00112233445566778899aabbccddeeff");

// One digest row: its test name, the master key text and the expected SHA-1 in hex.
struct DigestCase {
    const char* name;
    std::u16string text;
    const char* digestHex;
};

// Names the row in test listings.
void PrintTo(const DigestCase& row, std::ostream* os)
{
    *os << row.name;
}

// Expected: printf '<digest input bytes>' | openssl dgst -sha1
const DigestCase kDigestCases[] = {
    {"FourCharsGiveTheirFirstTwo", u"\u00e9t\u00e9s", "6de641ca174daa94f12ef847823a6722ec0fd29f"}, // e9 00 74 00
    {"FiveCharsAddLowByteOfThird", u"ab\u20acde", "db4944507fd2e98f84ad064a8959453433ea7430"},     // 61 00 62 00 ac
    {"EmptyTextDigestsNothing", u"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
};

class DigestTest : public testing::TestWithParam<DigestCase> {};

// The digest covers as many UTF-16LE bytes as the text has characters. For example, four
// characters give four bytes, which is the first two characters in full.
TEST_P(DigestTest, HashesFirstNBytesOfUtf16)
{
    // The buffer is sized by the class constant, and the reported length must match it.
    std::array<std::uint8_t, KeyCipher::kDigestLength> digest{};
    std::size_t length = 0;
    ASSERT_TRUE(KeyCipher::DigestMasterKey(GetParam().text, digest.data(), length));
    EXPECT_EQ(length, KeyCipher::kDigestLength);
    EXPECT_EQ(std::vector<std::uint8_t>(digest.begin(), digest.end()), FromHex(GetParam().digestHex));
}

// The row's name becomes the test name, so each name must be unique and usable as an identifier.
INSTANTIATE_TEST_SUITE_P(KeyCipher, DigestTest, testing::ValuesIn(kDigestCases),
                         [](const auto& row) { return std::string(row.param.name); });

struct WrapCase {
    const char* name;
    std::u16string text;
    const char* wrappedHex;
};

void PrintTo(const WrapCase& row, std::ostream* os)
{
    *os << row.name;
}

// Expected: openssl enc -aes-128-cbc -K <cipher key> -iv 4b74336d5771375a704c7832526e3559 -nopad over the key
const WrapCase kWrapCases[] = {
    // 61 00 62 00 63 00 then ten zero bytes
    {"ShortKeyCompletedWithZeros", u"abc", "b50fce85b7b4f02f7f22ebf9b14cfd97"},
    // "correct " in UTF-16LE: the rest of the text does not count
    {"LongKeyUsesFirstEightChars", u"correct horse", "4bf7156ad3963a4ceb9c9652e631706d"},
    {"OtherTailSameKey", u"correct battery staple", "4bf7156ad3963a4ceb9c9652e631706d"},
    {"ExactlyEightChars", u"correct ", "4bf7156ad3963a4ceb9c9652e631706d"},
    // sixteen zero bytes
    {"EmptyKeyIsAllZero", u"", "d7e6f99c3d5a96729fb8a6dcffce4972"},
};

class WrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, WrapsUnderCipherKeyAndUnwrapsBack)
{
    // One 16-byte key wraps to exactly one cipher block, because no padding is added.
    std::array<std::uint8_t, 16> wrapped{};
    std::size_t length = 0;
    ASSERT_TRUE(KeyCipher::WrapSessionKey(GetParam().text, kSessionKey.data(), kSessionKey.size(), wrapped.data(),
                                          wrapped.size(), length));
    ASSERT_EQ(length, 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(wrapped.begin(), wrapped.end()), FromHex(GetParam().wrappedHex));

    std::array<std::uint8_t, 16> key{};
    std::size_t keyLength = 0;
    // Unwrapping under the same text must give back the original session key, for every row.
    ASSERT_TRUE(
        KeyCipher::UnwrapSessionKey(GetParam().text, wrapped.data(), length, key.data(), key.size(), keyLength));
    EXPECT_EQ(std::vector<std::uint8_t>(key.begin(), key.begin() + keyLength), kSessionKey);
}

INSTANTIATE_TEST_SUITE_P(KeyCipher, WrapTest, testing::ValuesIn(kWrapCases),
                         [](const auto& row) { return std::string(row.param.name); });

// "abd" differs from "abc" within the first eight characters, so the cipher key differs.
// Unwrapping still reports success and simply yields other bytes, because nothing authenticates
// the result.
TEST(KeyCipher, UnwrapUnderWrongKeyGivesOtherBytes)
{
    // The wrapped bytes of the "abc" row above.
    const auto wrapped = FromHex("b50fce85b7b4f02f7f22ebf9b14cfd97");
    std::array<std::uint8_t, 16> key{};
    std::size_t length = 0;
    ASSERT_TRUE(KeyCipher::UnwrapSessionKey(u"abd", wrapped.data(), wrapped.size(), key.data(), key.size(), length));
    EXPECT_NE(std::vector<std::uint8_t>(key.begin(), key.end()), kSessionKey);
}

// Failures leave the caller's buffer and length as they were.
TEST(KeyCipher, PartialBlocksAndSmallBuffersFailUntouched)
{
    // 33 bytes, enough for the longest input length tried below.
    const std::vector<std::uint8_t> input(33, 0x5A);
    struct Case {
        std::size_t inLength;
        std::size_t capacity;
    };
    // 15, 17 and 33 bytes are not whole 16-byte blocks. 16 bytes into 15, and 32 into 16, leave
    // the output too small.
    for (const Case c : {Case{15, 48}, Case{17, 48}, Case{33, 48}, Case{16, 15}, Case{32, 16}}) {
        for (bool wrap : {true, false}) {
            // Marker values in the buffer and in the length show any write made before the
            // failure.
            std::vector<std::uint8_t> out(c.capacity, 0xEE);
            std::size_t length = 7;
            const bool ok =
                wrap ? KeyCipher::WrapSessionKey(u"key", input.data(), c.inLength, out.data(), c.capacity, length)
                     : KeyCipher::UnwrapSessionKey(u"key", input.data(), c.inLength, out.data(), c.capacity, length);
            // The trace is set after the call but still labels every failed expectation below it.
            SCOPED_TRACE(testing::Message() << c.inLength << " into " << c.capacity << (wrap ? " wrap" : " unwrap"));
            EXPECT_FALSE(ok);
            EXPECT_EQ(length, 7u);
            EXPECT_EQ(out, std::vector<std::uint8_t>(c.capacity, 0xEE));
        }
    }
}

// Two blocks make sure the chaining carries across a block boundary in both directions.
TEST(KeyCipher, TwoBlocksWrapAndUnwrap)
{
    const std::vector<std::uint8_t> input(32, 0x5A);
    std::array<std::uint8_t, 32> wrapped{};
    std::array<std::uint8_t, 32> back{};
    std::size_t length = 0;
    ASSERT_TRUE(KeyCipher::WrapSessionKey(u"key", input.data(), input.size(), wrapped.data(), wrapped.size(), length));
    ASSERT_EQ(length, 32u);
    ASSERT_TRUE(KeyCipher::UnwrapSessionKey(u"key", wrapped.data(), length, back.data(), back.size(), length));
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), input);
}

// Two calls must give different keys, and neither may be all zeros.
TEST(KeyCipher, NewSessionKeysAreFreshEachTime)
{
    std::array<std::uint8_t, KeyCipher::kSessionKeyLength> first{};
    std::array<std::uint8_t, KeyCipher::kSessionKeyLength> second{};
    ASSERT_TRUE(KeyCipher::NewSessionKey(first.data()));
    ASSERT_TRUE(KeyCipher::NewSessionKey(second.data()));
    EXPECT_NE(first, second);
    EXPECT_NE(first, decltype(first){});
}

} // namespace
