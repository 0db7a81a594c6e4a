#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>

#include "platform/IniFile.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempHome;
using testing_support::WriteFile;

class IniFile : public ::testing::Test {
protected:
    TempHome home;
    std::string path = home.DataFolder() + "/test.ini";
    std::u16string file = platform::FromNative(path);

    std::u16string Read(const std::u16string& section, const std::u16string& key)
    {
        return platform::ReadIniString(file, section, key, u"<default>");
    }
};

TEST_F(IniFile, ReadsCaseInsensitivelyAndTrims)
{
    WriteFile(path, "; comment=1\r\n[Other]\r\nSetupPath=wrong\r\n[ setting ]\r\n  SETUPPATH = /opt/orvanta  \r\n"
                    "Quoted=\"  spaced  \"\r\nEmpty=\r\n[Setting]\r\nLater=ignored\r\n");
    EXPECT_EQ(Read(u"Setting", u"SetupPath"), u"/opt/orvanta");
    EXPECT_EQ(Read(u"SETTING", u"quoted"), u"  spaced  ");
    EXPECT_EQ(Read(u"Setting", u"Empty"), u"");
    EXPECT_EQ(Read(u"Setting", u"Missing"), u"<default>");
    EXPECT_EQ(Read(u"Setting", u"Later"), u"<default>"); // only the first section of a name counts
    EXPECT_EQ(Read(u"Nowhere", u"SetupPath"), u"<default>");
    EXPECT_EQ(platform::ReadIniString(u"/nonexistent/x.ini", u"Setting", u"SetupPath", u"d"), u"d");
}

TEST_F(IniFile, ReadsLeadingDigitsAsInteger)
{
    struct Case {
        const char* value;
        int expected;
    };
    const Case cases[] = {{"42", 42},
                          {"-17", -17},
                          {"+8", 8},
                          {"12abc", 12},
                          {"abc", -1},
                          {"", -1},
                          {"99999999999", INT_MAX},
                          {"-99999999999", INT_MIN}};
    for (const auto& c : cases) {
        WriteFile(path, std::string("[S]\nn=") + c.value + "\n");
        EXPECT_EQ(platform::ReadIniInt(file, u"S", u"n", -1), c.expected) << c.value;
    }
    EXPECT_EQ(platform::ReadIniInt(file, u"S", u"missing", 7), 7);
}

TEST_F(IniFile, WriteCreatesFileAndSection)
{
    ASSERT_TRUE(platform::WriteIniString(file, u"Setting", u"SetupPath", u"/opt/\u00f6rvanta"));
    EXPECT_EQ(ReadFile(path), "[Setting]\nSetupPath=/opt/\xc3\xb6rvanta\n");
    EXPECT_EQ(Read(u"setting", u"setuppath"), u"/opt/\u00f6rvanta");
}

// The file's names are read trimmed; names asked for and written are trimmed the same way, so a name with blanks
// around it finds what it wrote.
TEST_F(IniFile, NamesWithBlanksAroundThemAreTheTrimmedNames)
{
    ASSERT_TRUE(platform::WriteIniString(file, u" Setting ", u"Top ", u"top.bmp"));
    EXPECT_EQ(ReadFile(path), "[Setting]\nTop=top.bmp\n");
    EXPECT_EQ(Read(u"Setting ", u"Top "), u"top.bmp");
    EXPECT_EQ(Read(u"setting", u"\ttop"), u"top.bmp");
}

// The last line may end in a carriage return alone: it reads without it, and a key added after it starts a line
// of its own while the file otherwise stays byte for byte.
TEST_F(IniFile, ALastLineEndingInACarriageReturn)
{
    WriteFile(path, "[Setting]\r\nSetupPath=/opt/orvanta\r");
    EXPECT_EQ(Read(u"Setting", u"SetupPath"), u"/opt/orvanta");
    ASSERT_TRUE(platform::WriteIniString(file, u"Setting", u"SetupPath", u"/opt/other"));
    EXPECT_EQ(ReadFile(path), "[Setting]\r\nSetupPath=/opt/other\r");
    ASSERT_TRUE(platform::WriteIniString(file, u"Other", u"Top", u"top.bmp"));
    EXPECT_EQ(ReadFile(path), "[Setting]\r\nSetupPath=/opt/other\r\n[Other]\r\nTop=top.bmp\r\n");
    EXPECT_EQ(Read(u"Setting", u"SetupPath"), u"/opt/other");

    WriteFile(path, "[Setting]\r");
    ASSERT_TRUE(platform::WriteIniString(file, u"Setting", u"SetupPath", u"/opt/orvanta"));
    EXPECT_EQ(ReadFile(path), "[Setting]\n"
                              "SetupPath=/opt/orvanta\n");

    // A last line whose text ends in a carriage return of its own reads the same after a write elsewhere.
    WriteFile(path, "[Setting]\r\nSetupPath=/opt/orvanta\r\r");
    const std::u16string before = Read(u"Setting", u"SetupPath");
    ASSERT_TRUE(platform::WriteIniString(file, u"Other", u"Top", u"top.bmp"));
    EXPECT_EQ(Read(u"Setting", u"SetupPath"), before);
}

TEST_F(IniFile, WriteKeepsEveryOtherLine)
{
    WriteFile(path, "; keep me\r\n[A]\r\nx=1\r\n\r\n[Setting]\r\nOther=2\r\nsetuppath=old\r\n\r\n[B]\r\ny=3");
    ASSERT_TRUE(platform::WriteIniString(file, u"SETTING", u"SetupPath", u"new"));
    ASSERT_TRUE(platform::WriteIniString(file, u"a", u"z", u"4"));
    ASSERT_TRUE(platform::WriteIniString(file, u"C", u"w", u"5"));
    EXPECT_EQ(ReadFile(path), "; keep me\r\n[A]\r\nx=1\r\nz=4\r\n\r\n[Setting]\r\nOther=2\r\nSetupPath=new\r\n\r\n"
                              "[B]\r\ny=3\r\n[C]\r\nw=5\r\n");
}

TEST_F(IniFile, WriteFailsWithoutFolderOrWithLineBreaks)
{
    EXPECT_FALSE(platform::WriteIniString(platform::FromNative(home.Root() + "/missing/x.ini"), u"S", u"k", u"v"));
    EXPECT_FALSE(platform::WriteIniString(file, u"Setting", u"SetupPath", u"/opt\n[Evil]\nk=v"));
    EXPECT_FALSE(platform::WriteIniString(file, u"Set]ting", u"k", u"v"));
    EXPECT_FALSE(platform::WriteIniString(file, u"Setting", u"a=b", u"v"));
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0);
}

// A FIFO (or a folder) in a settings file's place is not waited on: reads give the default, writes refuse and
// leave it where it is.
TEST_F(IniFile, AnythingButARegularFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(Read(u"Setting", u"SetupPath"), u"<default>");
    EXPECT_EQ(platform::ReadIniInt(file, u"Setting", u"Mode", 7), 7);
    EXPECT_FALSE(platform::WriteIniString(file, u"Setting", u"SetupPath", u"/opt"));
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

} // namespace
