#include <gtest/gtest.h>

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

} // namespace
