/*
 * Checks how RegValue builds string and number values and reads them back through Text and Number.
 * The cases also include raw byte contents, made with Raw, that no constructor would produce.
 */
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "tests/helpers/RawRegValue.h"

namespace {

using platform::RegValue;
using testing_support::Raw;

TEST(RegValue, TextOfStringValuesUpToTheFirstZero)
{
    EXPECT_EQ(RegValue::String(u"Orvanta \u00e9").Text(), u"Orvanta \u00e9");
    EXPECT_EQ(RegValue::String(u"%HOME%", platform::REG_EXPAND_SZ).Text(), u"%HOME%");
    // An empty string still stores its two-byte UTF-16 zero terminator.
    EXPECT_EQ(RegValue::String(u"").data, (std::vector<std::uint8_t>{0, 0}));
    const struct {
        const char* name;
        RegValue value;
        std::optional<std::u16string> text;
    } cases[] = {
        {"no terminator", Raw(platform::REG_SZ, {'a', 0, 'b', 0}), u"ab"},
        {"stops at a zero", Raw(platform::REG_SZ, {'a', 0, 0, 0, 'b', 0}), u"a"},
        {"empty", Raw(platform::REG_SZ, {}), u""},
        {"odd length", Raw(platform::REG_SZ, {'a', 0, 0}), std::nullopt},
        {"a number", RegValue::Dword(7), std::nullopt},
        {"binary", Raw(platform::REG_BINARY, {'a', 0}), std::nullopt},
    };
    // Text reads little-endian UTF-16 units up to the first zero unit or the end. It gives nullopt
    // for an odd byte count and for the DWORD and binary types.
    for (const auto& c : cases)
        EXPECT_EQ(c.value.Text(), c.text) << c.name;
}

TEST(RegValue, NumberOfFourByteDwordsOnly)
{
    // The number is stored little-endian: 0x01020304 becomes the bytes 4, 3, 2, 1.
    EXPECT_EQ(RegValue::Dword(0x01020304).data, (std::vector<std::uint8_t>{4, 3, 2, 1}));
    EXPECT_EQ(RegValue::Dword(0xFFFFFFFF).Number(), 0xFFFFFFFFu);
    EXPECT_EQ(RegValue::Dword(0).Number(), 0u);
    // Number needs exactly four bytes and the DWORD type; three or five bytes, binary data or a
    // string all give nullopt.
    EXPECT_EQ(Raw(platform::REG_DWORD, {1, 0, 0}).Number(), std::nullopt);
    EXPECT_EQ(Raw(platform::REG_DWORD, {1, 0, 0, 0, 0}).Number(), std::nullopt);
    EXPECT_EQ(Raw(platform::REG_BINARY, {1, 0, 0, 0}).Number(), std::nullopt);
    EXPECT_EQ(RegValue::String(u"1").Number(), std::nullopt);
}

} // namespace
