// A folder is listed in name order as its users expect it: case folded to upper case unit by unit, then the
// units' numbers, whatever order the file system keeps the entries in.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/FolderListing.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

struct OrderCase {
    const char* name;
    std::vector<std::u16string> sorted; // in the expected order
};

const OrderCase kOrderCases[] = {
    {"upper and lower case letters sort together", {u"apple", u"Banana", u"cherry", u"Date"}},
    {"names differing only in case: upper-case units first", {u"A", u"a", u"MAIL", u"Mail", u"mail"}},
    {"digits by their units, not by their value", {u"1", u"10", u"100", u"2", u"9"}},
    {"a name before its longer continuations", {u"Bank", u"Bank 2", u"bank2", u"Banking"}},
    // Upper case, not lower case: '_' (0x5F) lies between the upper-case (0x41-0x5A) and lower-case letters.
    {"punctuation between the letter ranges", {u".hidden", u"0day", u"a", u"Z", u"[x]", u"_b", u"~tilde"}},
    {"Latin letters beyond ASCII after ASCII, case folded",
     {u"z", u"\u00c4rger", u"\u00e4rgern", u"\u00c9t\u00e9", u"\u00e9t\u00e9s"}},
    // ß has no single upper-case unit and stays 0xDF; ÿ becomes Ÿ (0x178).
    {"letters whose upper case lies elsewhere", {u"\u00dcber", u"\u00df", u"\u00ff"}},
    {"Greek and Cyrillic", {u"\u03a9mega", u"\u03c9mega2", u"\u042f", u"\u044f\u0431"}},
    {"a pair of surrogates as its two units", {u"\U0001F600", u"\uFF21", u"\uFF41b"}},
};

TEST(FolderListingTest, NameOrderAsATable)
{
    for (const auto& c : kOrderCases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i + 1 < c.sorted.size(); ++i) {
            EXPECT_TRUE(platform::ListedBefore(c.sorted[i], c.sorted[i + 1])) << i;
            EXPECT_FALSE(platform::ListedBefore(c.sorted[i + 1], c.sorted[i])) << i;
        }
        EXPECT_FALSE(platform::ListedBefore(c.sorted[0], c.sorted[0]));
        auto shuffled = c.sorted;
        std::reverse(shuffled.begin(), shuffled.end());
        std::sort(shuffled.begin(), shuffled.end(),
                  [](const std::u16string& a, const std::u16string& b) { return platform::ListedBefore(a, b); });
        EXPECT_EQ(shuffled, c.sorted);
    }
}

TEST(FolderListingTest, ARealFolderIsListedInNameOrder)
{
    testing_support::TempHome home;
    const std::string folder = home.Root() + "/listing";
    // Enough entries that the file system's own order is not name order by chance.
    std::vector<std::u16string> expected = {u".", u"..", u".dot"};
    std::vector<std::u16string> names;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
        names.push_back(std::u16string(1, letter) + u" site.url");
        names.push_back(std::u16string(1, static_cast<char16_t>(letter - u'a' + u'A')) + u"2.url");
    }
    names.push_back(u"\u00e9cole.url");
    names.push_back(u"_under.url");
    testing_support::WriteFile(folder + "/.dot", "");
    for (const auto& name : names)
        testing_support::WriteFile(folder + "/" + platform::ToNative(name), "x");
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        // " " (0x20) before "2" (0x32), whatever the case of the letter before them.
        expected.push_back(std::u16string(1, static_cast<char16_t>(letter - u'A' + u'a')) + u" site.url");
        expected.push_back(std::u16string(1, letter) + u"2.url");
    }
    expected.push_back(u"_under.url");
    expected.push_back(u"\u00e9cole.url");
    const auto listed = platform::ListFolderEntries(platform::FromNative(folder));
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, expected);
}

} // namespace
