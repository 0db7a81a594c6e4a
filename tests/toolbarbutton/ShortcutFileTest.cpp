// The shortcut reader: only the second line counts, whole or not at all.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "tests/helpers/TempHome.h"
#include "toolbarbutton/ShortcutFile.h"

namespace {

using quickpick::ShortcutAddressFromBytes;

TEST(ShortcutFileTest, SecondLineRules)
{
    // whole tells whether the bytes are the entire file (true) or were cut at the read limit
    // (false). A second line with no line end counts only when the bytes are whole. The NUL case
    // is given its length of 24 explicitly so that the NUL and what follows it stay in the string.
    const struct {
        const char* name;
        std::string bytes;
        bool whole;
        const char16_t* address;
    } cases[] = {
        {"as the mirror writes it", "[InternetShortcut]\r\nURL=https://a.example/?1\r\nIconIndex=0\r\n", true,
         u"https://a.example/?1"},
        {"LF line ends", "[InternetShortcut]\nURL=http://b/\nx\n", true, u"http://b/"},
        {"no URL= prefix", "x\r\nhttp://c/\r\n", true, u"http://c/"},
        {"second line without an end", "x\r\nURL=http://d/", true, u"http://d/"},
        {"only one line", "[InternetShortcut]\r\n", true, u""},
        {"no line end at all", "[InternetShortcut]", true, u""},
        {"empty file", "", true, u""},
        {"NUL inside the address", std::string("x\nURL=http://good/\0evil\n", 24), true, u""},
        {"cut off at the read limit", "x\nURL=http://cut", false, u""},
        {"ends within the read limit", "x\nURL=http://whole\nrest", false, u"http://whole"},
        {"bytes that are no UTF-8", "x\nURL=http://a\xff.example/\n", true, u""},
        {"UTF-8 text", "x\nURL=https://ex.example/ü€\n", true, u"https://ex.example/ü€"},
    };
    for (const auto& c : cases) {
        // The case name is attached to any failure in this loop, so the failing row can be found.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortcutAddressFromBytes(c.bytes, c.whole), c.address);
    }
}

TEST(ShortcutFileTest, ReadsLongAddressesWholeOrNotAtAll)
{
    testing_support::TempHome home;
    const std::string folder = home.Root() + "/f";
    // 5000 characters is well under the read limit, so this address has to come back whole.
    const std::string longAddress = "https://example.org/" + std::string(5000, 'x');
    testing_support::WriteFile(folder + "/long.url", "[InternetShortcut]\r\nURL=" + longAddress + "\r\n");
    EXPECT_EQ(quickpick::ReadShortcutAddress(platform::FromAnsi(folder + "/long.url")),
              platform::FromAnsi(longAddress));
    // Together with the prefix, this address runs past kShortcutReadLimit, so reading stops before
    // the line ends and nothing is returned.
    const std::string tooLong = "https://example.org/" + std::string(quickpick::kShortcutReadLimit, 'y');
    testing_support::WriteFile(folder + "/huge.url", "[InternetShortcut]\r\nURL=" + tooLong + "\r\n");
    EXPECT_EQ(quickpick::ReadShortcutAddress(platform::FromAnsi(folder + "/huge.url")), u"");
    EXPECT_EQ(quickpick::ReadShortcutAddress(platform::FromAnsi(folder + "/missing.url")), u"");
    // A folder's path gives no address, just as a missing file does.
    EXPECT_EQ(quickpick::ReadShortcutAddress(platform::FromAnsi(folder)), u""); // a folder
}

TEST(ShortcutFileTest, MenuTextsAndOpenableAddresses)
{
    // Only ".url" and ".lnk" are stripped; any other extension stays in the menu text.
    EXPECT_EQ(quickpick::MenuItemText(u"Mail.url"), u"Mail");
    EXPECT_EQ(quickpick::MenuItemText(u"Report.lnk"), u"Report");
    EXPECT_EQ(quickpick::MenuItemText(u"Notes.txt"), u"Notes.txt");
    // Only the last ".url" is removed.
    EXPECT_EQ(quickpick::MenuItemText(u"a.url.url"), u"a.url");
    EXPECT_TRUE(quickpick::IsOpenableAddress(u"https://x"));
    // The scheme matches in any case.
    EXPECT_TRUE(quickpick::IsOpenableAddress(u"Ftp://x"));
    // The known scheme has to be followed directly by "://"; a longer scheme name that starts with
    // it is refused.
    EXPECT_FALSE(quickpick::IsOpenableAddress(u"httpx://x"));
    // Nothing may come before the scheme, neither a space nor a dash.
    EXPECT_FALSE(quickpick::IsOpenableAddress(u" http://x"));
    EXPECT_FALSE(quickpick::IsOpenableAddress(u"-http://x"));
    // An address without "//" after its scheme, such as a mail address, cannot be opened.
    EXPECT_FALSE(quickpick::IsOpenableAddress(u"mailto:a@b"));
}

} // namespace
