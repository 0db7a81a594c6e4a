#include "core/ShortcutUrl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameChecksumTest, MatchesThePublishedCrc16CheckValue)
{
    // CRC-16/UMTS (also CRC-16/BUYPASS) check value over the ASCII digits.
    const std::string digits = "123456789";
    EXPECT_EQ(Crc16(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xFEE8);
}

TEST(NameChecksumTest, RunsOverUtf16CodeUnitsLowByteFirst)
{
    EXPECT_EQ(NameChecksum(u"abc"), 39538);
    EXPECT_EQ(NameChecksum(u""), 0);
    // A unit above 0xFF and a surrogate pair: both bytes of every unit count, low byte first.
    const std::u16string name = u"\u00e9\u4e2d\U0001F600";
    const std::uint8_t bytes[] = {0xe9, 0x00, 0x2d, 0x4e, 0x3d, 0xd8, 0x00, 0xde};
    EXPECT_EQ(NameChecksum(name), Crc16(bytes, sizeof bytes));
}

TEST(MakeShortcutUrlTest, AppendsTheChecksumAsAQueryPart)
{
    EXPECT_EQ(MakeShortcutUrl(u"https://example.org/login", u"abc"), u"https://example.org/login?39538");
    EXPECT_EQ(MakeShortcutUrl(u"https://example.org/login?next=1", u"abc"), u"https://example.org/login?next=1?39538");
    EXPECT_EQ(MakeShortcutUrl(u"", u""), u"?0");
}

} // namespace
