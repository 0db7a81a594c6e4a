#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/Text.h"

namespace {

TEST(Text, RoundTripsEveryPlaneThroughUtf8)
{
    const std::u16string text = u"Orvanta \u00e9\u00df \u4e2d\u6587 \U0001F511 end";
    const std::string ansi = platform::ToAnsi(text);
    EXPECT_EQ(ansi, "Orvanta \xc3\xa9\xc3\x9f \xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x94\x91 end");
    EXPECT_EQ(platform::FromAnsi(ansi), text);
}

TEST(Text, DropsInvalidSequencesWhateverTheLocale)
{
    EXPECT_EQ(platform::FromAnsi("a\xff"
                                 "b\xc3"),
              u"ab");
    const char16_t loneSurrogate[] = {u'x', char16_t(0xD800), 0};
    EXPECT_EQ(platform::ToAnsi(loneSurrogate), "x");
    EXPECT_EQ(platform::ToAnsi(u""), "");
}

// What the command-line tool refuses as an argument instead of acting on what FromAnsi would leave of it.
TEST(Text, TellsValidUtf8FromInvalid)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"plain", "t0000003", true},
        {"every plane", "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x94\x91", true},
        {"a stray byte inside",
         "t00\xff"
         "00003",
         false},
        {"a cut sequence at the end", "b\xc3", false},
        {"a lone continuation byte", "\x80", false},
        {"an overlong slash", "\xc0\xaf", false},
        {"an encoded surrogate", "\xed\xa0\x80", false},
        {"past the last code point", "\xf4\x90\x80\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::IsValidUtf8(c.bytes), c.valid) << c.what;
}

TEST(Text, Utf16LittleEndianBytesLowByteFirst)
{
    using Bytes = std::vector<std::uint8_t>;
    const std::u16string text = u"A\u00e9\U0001F511";
    const Bytes bytes = {0x41, 0x00, 0xe9, 0x00, 0x3d, 0xd8, 0x11, 0xdd};
    EXPECT_EQ(platform::ToUtf16Le(text), bytes);
    EXPECT_EQ(platform::FromUtf16Le(bytes.data(), bytes.size()), text);
    EXPECT_EQ(platform::FromUtf16Le(bytes.data(), 3), u"A") << "an odd last byte is dropped";
    EXPECT_TRUE(platform::ToUtf16Le(u"").empty());

    // Copies stop at the capacity, even inside a unit; the bytes beyond are left as they were.
    Bytes out(5, 0xAA);
    EXPECT_EQ(platform::CopyUtf16Le(text, out.data(), 3), 3u);
    EXPECT_EQ(out, (Bytes{0x41, 0x00, 0xe9, 0xAA, 0xAA}));
    EXPECT_EQ(platform::CopyUtf16Le(u"A", out.data(), out.size()), 2u);
}

// Only A-Z fold: letters beyond ASCII (the Kelvin sign, dotted and dotless i, sharp s) stay themselves, so a name
// compares the same whatever the locale.
TEST(Text, CaseFoldingIsAsciiOnly)
{
    struct Case {
        std::u16string a, b;
        bool equal;
    };
    const Case cases[] = {
        {u"HKEY_Classes_ROOT", u"hkey_classes_root", true},
        {u"Name.URL", u"name.url", true},
        {u"@[`{", u"@[`{", true}, // the neighbours of A-Z and a-z
        {u"@", u"`", false},      // one apart, as A and a are, yet no letters
        {u"[", u"{", false},
        {u"\u212a", u"k", false},      // Kelvin sign
        {u"\u0130", u"i", false},      // dotted capital I
        {u"I", u"\u0131", false},      // dotless small i
        {u"\u00c9", u"\u00e9", false}, // E acute: not ASCII
        {u"abc", u"abcd", false},
        {u"", u"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToAnsi(c.a) + " / " + platform::ToAnsi(c.b));
        EXPECT_EQ(platform::EqualsNoCase(c.a, c.b), c.equal);
        EXPECT_EQ(platform::EqualsNoCase(platform::ToAnsi(c.a), platform::ToAnsi(c.b)), c.equal);
        EXPECT_EQ(platform::AsciiLowered(c.a) == platform::AsciiLowered(c.b), c.equal);
    }
    EXPECT_EQ(platform::AsciiLowered(u"AZaz@[\u00c9"), u"azaz@[\u00c9");
    EXPECT_TRUE(platform::StartsWithNoCase(u"HTTPS://x", u"https:"));
    EXPECT_FALSE(platform::StartsWithNoCase(u"http", u"https:"));
    EXPECT_TRUE(platform::EndsWithNoCase(u"site.URL", u".url"));
    EXPECT_FALSE(platform::EndsWithNoCase(u"url", u".url"));
}

} // namespace
