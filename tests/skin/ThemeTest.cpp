// Reading the theme file: image paths, colours, defaults, caption button sections and missing images.
#include <gtest/gtest.h>

#include "skin/CMyBitmap.h"
#include "skin/CSkinWin.h"
#include "skin/SkinTheme.h"
#include "tests/skin/ThemeFixture.h"

namespace {

using namespace skin_test;

// One row of the image path table: the theme file's path, the value read from it, and the full
// path expected.
struct PathCase {
    const char* name;
    std::u16string themePath, value, expected;
};

TEST(ThemeImagePathTest, FolderOfTheThemeAndNameAfterTheLastSeparator)
{
    // The folder is the theme path up to its last slash or backslash, and only the part of the
    // value after its own last separator is kept, joined with a forward slash. For example
    // "/opt/o\\skin\\theme.ini" with "top.bmp" keeps "/opt/o\\skin" and gives
    // "/opt/o\\skin/top.bmp".
    const PathCase cases[] = {
        {"plain name", u"/opt/o/skin/theme.ini", u"top.bmp", u"/opt/o/skin/top.bmp"},
        {"backslash folders ignored", u"/opt/o/skin/theme.ini", u"C:\\themes\\blue\\top.bmp", u"/opt/o/skin/top.bmp"},
        {"slash folders ignored", u"/opt/o/skin/theme.ini", u"../other/top.bmp", u"/opt/o/skin/top.bmp"},
        {"mixed separators", u"/opt/o/skin/theme.ini", u"a/b\\top.bmp", u"/opt/o/skin/top.bmp"},
        {"backslash in theme path", u"/opt/o\\skin\\theme.ini", u"top.bmp", u"/opt/o\\skin/top.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skin::ThemeImagePath(c.themePath, c.value), c.expected) << c.name;
}

// An expected value of nullopt means no colour is read, so the caller's default applies.
struct ColourCase {
    const char* name;
    std::u16string text;
    std::optional<QColor> expected;
};

TEST(ThemeColourTest, ThreeNumbersSplitAtEachSeparator)
{
    // Every single blank or tab ends a number, so a run of two reads an empty number as 0: "10  20
    // 30" gives 10, 0, 20, and the 30 is never reached. Each number keeps its leading digits
    // ("12px" reads 12) and only its low byte (300 becomes 44). Empty text yields no colour at
    // all.
    const ColourCase cases[] = {
        {"blanks", u"255 0 255", QColor(255, 0, 255)},
        {"tabs", u"10\t20\t30", QColor(10, 20, 30)},
        {"two blanks read an empty middle number", u"10  20 30", QColor(10, 0, 20)},
        {"blank and tab read an empty middle number", u"10 \t20 30", QColor(10, 0, 20)},
        {"missing numbers are 0", u"7", QColor(7, 0, 0)},
        {"only the low byte counts", u"300 1 2", QColor(44, 1, 2)},
        {"trailing text after digits", u"12px 34 56", QColor(12, 34, 56)},
        {"empty takes the default", u"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(skin::ParseThemeColour(c.text), c.expected) << c.name;
}

// gtest builds a new fixture for each test, so each test gets a fresh temporary home with the
// theme folder inside it.
class ThemeFileTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
    ThemeFolder theme{home.Root() + "/skin/normalstyle"};
};

TEST_F(ThemeFileTest, MissingKeysTakeTheirDefaults)
{
    theme.WriteFrameImages();
    // TitleText is split at tabs, and BarColor is present but empty; the test expects that empty
    // key to keep the same default as the absent MenuColor.
    theme.Ini(ThemeFolder::FrameSection() + "[Colours]\nTitleText=1\t2\t3\nBarColor=\n");
    skin::FrameTheme frame;
    ASSERT_TRUE(skin::LoadFrameTheme(theme.ThemePath(), frame));
    EXPECT_EQ(frame.buttonImgCount, 3);
    EXPECT_EQ(frame.textShift, 0);
    EXPECT_EQ(frame.topBotHeight, 0);
    EXPECT_FALSE(frame.usesTran);
    EXPECT_TRUE(frame.dialogBmp.isNull());
    EXPECT_EQ(frame.titleText, QColor(1, 2, 3));
    EXPECT_EQ(frame.transColor, QColor(255, 0, 255));
    EXPECT_EQ(frame.barColor, QColor(207, 207, 207));
    EXPECT_EQ(frame.menuColor, QColor(207, 207, 207));
    EXPECT_FALSE(frame.close || frame.maximize || frame.restore || frame.minimize) << "ButtonCount 0";
}

TEST_F(ThemeFileTest, CaptionButtonSections)
{
    theme.WriteFrameImages();
    // The five sections show how Action picks the role. Action 1 means maximize on its first use
    // and restore on its second. No Action means close, and 2 means minimize. Action 7 matches no
    // role, so that section is skipped and the later minimize section is the one kept.
    theme.Ini(ThemeFolder::FrameSection() + "ButtonCount=5\n"
                                            "[Button0]\nButtonImage=max.bmp\nAction=1\nXCoord=55\n"
                                            "[Button1]\nButtonImage=restore.bmp\nAction=1\nXCoord=56\n"
                                            "[Button2]\nButtonImage=close.bmp\nXCoord=30\nYCoord=2\n"
                                            "[Button3]\nButtonImage=min.bmp\nAction=7\nXCoord=99\n"
                                            "[Button4]\nButtonImage=min.bmp\nAction=2\nXCoord=80\n");
    skin::FrameTheme frame;
    ASSERT_TRUE(skin::LoadFrameTheme(theme.ThemePath(), frame));
    ASSERT_TRUE(frame.maximize && frame.restore && frame.close && frame.minimize);
    EXPECT_EQ(frame.maximize->xCoord, 55) << "the first section with Action 1 maximizes";
    EXPECT_EQ(frame.restore->xCoord, 56) << "the second restores";
    EXPECT_EQ(frame.restore->image.pixelColor(0, 0), QColor(0, 150, 0));
    EXPECT_EQ(frame.close->xCoord, 30) << "Action defaults to close";
    EXPECT_EQ(frame.close->yCoord, 2);
    EXPECT_EQ(frame.minimize->xCoord, 80) << "an unknown action is ignored";
    EXPECT_EQ(frame.ButtonFrameWidth(*frame.close), 20);
}

// Absurd numbers are clamped as they are read: lengths to 0..32767, positions to +-32767, counts to 0..1000.
TEST_F(ThemeFileTest, AbsurdNumbersAreClampedWhenRead)
{
    theme.WriteFrameImages();
    // Each key probes a different edge. 99999999999 does not fit an int yet still reads as 32767.
    // -2147483648 is the smallest int, and becomes 0 for a length or -32767 for a position. A
    // negative ButtonImgCount becomes 0.
    theme.Ini(ThemeFolder::FrameSection() +
              "TopTopHeight=1000000000\nTopBotHeight=-2147483648\nLeftBotHeight=99999999999\nButtonImgCount=-3\n"
              "TextShift=-2147483648\nTextShiftVert=2147483647\nButtonCount=1\n"
              "[Button0]\nButtonImage=close.bmp\nXCoord=-2147483648\nYCoord=1000000000\n"
              "[Buttons]\nBitmap=button.bmp\nTopHeight=1000000000\nLeftWidth=-2147483648\n");
    skin::FrameTheme frame;
    ASSERT_TRUE(skin::LoadFrameTheme(theme.ThemePath(), frame));
    EXPECT_EQ(frame.topTopHeight, 32767);
    EXPECT_EQ(frame.topBotHeight, 0);
    EXPECT_EQ(frame.leftBotHeight, 32767);
    EXPECT_EQ(frame.buttonImgCount, 0);
    EXPECT_EQ(frame.textShift, -32767);
    EXPECT_EQ(frame.textShiftVert, 32767);
    ASSERT_TRUE(frame.close);
    EXPECT_EQ(frame.close->xCoord, -32767);
    EXPECT_EQ(frame.close->yCoord, 32767);
    // ReadThemeLength applies the same 0..32767 clamp to keys outside the frame section.
    EXPECT_EQ(skin::ReadThemeLength(theme.ThemePath(), u"Buttons", u"TopHeight"), 32767);
    EXPECT_EQ(skin::ReadThemeLength(theme.ThemePath(), u"Buttons", u"LeftWidth"), 0);
}

TEST_F(ThemeFileTest, AMissingOrBrokenRequiredImageFailsTheFrame)
{
    // Each row names one required file. It is tried once missing and once holding text that is no
    // image, ten runs in all.
    const std::pair<const char*, const char*> cases[] = {{"top.bmp", "Top"},
                                                         {"left.bmp", "Left"},
                                                         {"right.bmp", "Right"},
                                                         {"bottom.bmp", "Bottom"},
                                                         {"close.bmp", "caption button"}};
    for (const auto& [file, what] : cases) {
        for (const bool broken : {false, true}) {
            // WriteFull rewrites the whole theme first, so only this run's one file is damaged.
            theme.WriteFull();
            if (broken)
                testing_support::WriteFile(theme.File(file), "not an image");
            else
                std::remove(theme.File(file).c_str());
            // A fresh CSkinWin each run, so IsLoaded reflects only this failed load.
            CSkinWin skinWin;
            EXPECT_FALSE(skinWin.LoadSkin(theme.ThemePath())) << what << (broken ? " broken" : " missing");
            EXPECT_FALSE(skinWin.IsLoaded());
        }
    }
}

TEST_F(ThemeFileTest, LoadingAgainReplacesTheTheme)
{
    theme.WriteFull();
    CSkinWin skinWin;
    ASSERT_TRUE(skinWin.LoadSkin(theme.ThemePath()));
    EXPECT_EQ(skinWin.Theme().TitleHeight(), 25);
    // Removing top.bmp after a good load shows that a failed reload drops the old theme instead of
    // keeping it: TitleHeight goes from 25 to 0.
    std::remove(theme.File("top.bmp").c_str());
    EXPECT_FALSE(skinWin.LoadSkin(theme.ThemePath()));
    EXPECT_FALSE(skinWin.IsLoaded());
    EXPECT_EQ(skinWin.Theme().TitleHeight(), 0) << "no old image kept";
    // A theme path that does not exist fails as well.
    EXPECT_FALSE(skinWin.LoadSkin(platform::FromNative(home.Root() + "/nowhere/theme.ini")));
}

TEST_F(ThemeFileTest, ImagesDecodeFromBitmapJpegGifAndPng)
{
    // Every format is written under the same name, top.img, so the extension never hints at the
    // format. A 200 by 50 picture must come back at that size.
    for (const char* format : {"BMP", "JPEG", "GIF", "PNG"}) {
        theme.WriteFull();
        // The file's content decides, not its name. Qt writes no GIF: that one comes from the test data.
        if (std::string(format) == "GIF")
            testing_support::WriteFile(theme.File("top.img"),
                                       testing_support::ReadFile(ORVANTA_SOURCE_DIR "/tests/skin/data/top.gif"));
        else
            theme.Image("top.img", Halves({200, 50}, true), format);
        theme.Ini(ThemeFolder::FrameSection() + "Top=top.img\n");
        skin::FrameTheme frame;
        ASSERT_TRUE(skin::LoadFrameTheme(theme.ThemePath(), frame)) << format;
        EXPECT_EQ(frame.top.size(), QSize(200, 50)) << format;
    }
}

TEST_F(ThemeFileTest, ButtonPictureNeedsItsBitmap)
{
    theme.WriteFull();
    CMyBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadButtonTheme(theme.ThemePath()));
    EXPECT_EQ(bitmap.Picture().leftWidth, 4);
    EXPECT_EQ(bitmap.Picture().Frame(3).pixelColor(0, 0), QColor(Qt::cyan));

    // The ini is rewritten to name a Bitmap that does not exist. That load must fail, and it must
    // also clear the picture kept from the first call.
    theme.Ini(ThemeFolder::FrameSection() + "[Buttons]\nBitmap=nothere.bmp\nTopHeight=4\n");
    EXPECT_FALSE(bitmap.LoadButtonTheme(theme.ThemePath()));
    EXPECT_FALSE(bitmap.IsLoaded());
    EXPECT_FALSE(bitmap.Picture().loaded);
}

} // namespace
