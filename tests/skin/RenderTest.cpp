// The default theme on the setup tool's dialog, rendered offscreen; shaping; theme paths; no theme at all.
#include <algorithm>

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "core/VaultPaths.h"
#include "platform/Folders.h"
#include "skin/ApplySkin.h"
#include "skin/CMyBitmap.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinWin.h"
#include "skin/CSkinnedDialog.h"
#include "tests/skin/ThemeFixture.h"
#include "ui/CDialog.h"

namespace {

using namespace skin_test;

const std::u16string kDefaultTheme = platform::FromNative(ORVANTA_SOURCE_DIR "/skin/normalstyle/theme.ini");
const QColor kDeepBlue(0x1E, 0x3A, 0x5F), kGold(0xE9, 0xC4, 0x6A), kOutline(0x14, 0x2A, 0x45);

class Dialog : public ui::CDialog {
public:
    explicit Dialog(std::uint32_t extraStyle = 0) : ui::CDialog(SetupTemplate(extraStyle)) { Create(nullptr); }
};

class RenderTest : public ::testing::Test {
protected:
    testing_support::TempHome home;
    CSkinWin skinWin;
    CMyBitmap bitmap;
    Dialog dialog;
};

TEST_F(RenderTest, DefaultThemeDrawsFrameTitleAndButtons)
{
    ASSERT_TRUE(ApplySkin(dialog, kDefaultTheme, skinWin, bitmap));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    skinWin.SetActive(true);
    const QImage shot = dialog.grab().toImage();
    shot.save(QString::fromStdString(home.Root() + "/skinned.png")); // kept for a look while debugging
    const int w = shot.width(), h = shot.height();
    const int title = skinWin.Theme().TitleHeight();

    EXPECT_EQ(shot.pixelColor(w / 2, 3), kDeepBlue) << "title bar";
    EXPECT_EQ(shot.pixelColor(w / 2, 0), kOutline) << "title bar's outer line";
    EXPECT_EQ(shot.pixelColor(w / 2, title - 1), kGold) << "rule under the title";
    EXPECT_EQ(shot.pixelColor(2, h / 2), kDeepBlue) << "left border";
    EXPECT_EQ(shot.pixelColor(0, h / 2), kOutline) << "left border's outer line";
    EXPECT_EQ(shot.pixelColor(w - 1, h / 2), kOutline) << "right border's outer line";
    EXPECT_EQ(shot.pixelColor(w / 2, h - 1), kOutline) << "bottom border";

    // The close button's white cross on the title; no minimize button on this dialog.
    const QRect close = skinWin.CloseRect(shot.size());
    int white = 0;
    for (int y = close.top(); y <= close.bottom(); ++y)
        for (int x = close.left(); x <= close.right(); ++x)
            white += shot.pixelColor(x, y) == Qt::white;
    EXPECT_GT(white, 20);
    EXPECT_EQ(shot.pixelColor(skinWin.ButtonRect(skin::CaptionAction::Minimize, shot.size()).center()), kDeepBlue);

    // Title text in white somewhere right of the icon; the icon square itself is left alone without an icon.
    int titleWhite = 0;
    for (int x = skinWin.Theme().textShift; x < w / 2; ++x)
        for (int y = 4; y < title - 4; ++y)
            titleWhite += shot.pixelColor(x, y) == Qt::white;
    EXPECT_GT(titleWhite, 30);

    // Cancel has the normal frame (border and light face), its rounded corner cut away.
    const QRect cancel = dialog.GetDlgItem(ui::IDCANCEL)->geometry();
    const QColor border = shot.pixelColor(cancel.left(), cancel.center().y());
    EXPECT_EQ(border, QColor(0x8C, 0x9B, 0xAD)) << "button border";
    EXPECT_GT(shot.pixelColor(cancel.left() + 3, cancel.top() + 3).lightness(), 240) << "button face";
    EXPECT_FALSE(dialog.GetDlgItem(ui::IDCANCEL)->mask().contains(QPoint(0, 0)));
    EXPECT_EQ(shot.pixelColor(cancel.topLeft()), dialog.palette().color(QPalette::Window)) << "corner cut";
}

// Enter presses the default button and Space the focused one: the default button has the theme's strong outline
// (the pressed frame's edge), the focused one a dotted cue inside; a plain button shows neither.
TEST_F(RenderTest, DefaultAndFocusedButtonsAreMarkedInTheThemesColour)
{
    ASSERT_TRUE(ApplySkin(dialog, kDefaultTheme, skinWin, bitmap));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* ok = dialog.GetDlgItemAs<QPushButton>(ui::IDOK);
    auto* cancel = dialog.GetDlgItemAs<QPushButton>(ui::IDCANCEL);
    const QImage pressed = bitmap.Picture().Frame(CSkinButton::kPressed);
    const QColor mark = pressed.pixelColor(pressed.width() / 2, 0);
    EXPECT_EQ(ok->findChild<CSkinButton*>()->MarkColour(), mark);
    const QColor plainBorder(0x8C, 0x9B, 0xAD);
    ASSERT_NE(mark, plainBorder);

    struct Look {
        QColor edge;
        int cue; // most pixels of the mark colour along a line 3 to 5 pixels inside the top edge
    };
    const auto look = [&](const QImage& shot, QPushButton* button) {
        const QRect r = button->geometry();
        Look result{shot.pixelColor(r.left(), r.center().y()), 0};
        for (int y = r.top() + 3; y <= r.top() + 5; ++y) {
            int row = 0;
            for (int x = r.left() + 7; x < r.right() - 7; ++x)
                row += shot.pixelColor(x, y) == mark;
            result.cue = std::max(result.cue, row);
        }
        return result;
    };

    dialog.GetDlgItem(1000)->setFocus(); // typing in a field: OK is the default, no button has the focus
    QImage shot = dialog.grab().toImage();
    EXPECT_EQ(look(shot, ok).edge, mark);
    EXPECT_EQ(look(shot, ok).cue, 0);
    EXPECT_EQ(look(shot, cancel).edge, plainBorder);
    EXPECT_EQ(look(shot, cancel).cue, 0);

    cancel->setFocus(Qt::TabFocusReason); // Enter now presses the focused button: the mark moves with it
    shot = dialog.grab().toImage();
    EXPECT_TRUE(cancel->findChild<CSkinButton*>()->PressedByEnter());
    EXPECT_FALSE(ok->findChild<CSkinButton*>()->PressedByEnter());
    EXPECT_EQ(look(shot, cancel).edge, mark);
    EXPECT_GT(look(shot, cancel).cue, cancel->width() / 3);
    EXPECT_EQ(look(shot, ok).edge, plainBorder);
    EXPECT_EQ(look(shot, ok).cue, 0);
}

TEST_F(RenderTest, InactiveWindowUsesTheLowerHalves)
{
    ASSERT_TRUE(ApplySkin(dialog, kDefaultTheme, skinWin, bitmap));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    skinWin.SetActive(false);
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 3), QColor(0x6B, 0x7F, 0x96));
    EXPECT_EQ(shot.pixelColor(2, shot.height() / 2), QColor(0x6B, 0x7F, 0x96));
}

TEST_F(RenderTest, TransparentColourIsCutFromTheTitleBarOnly)
{
    ThemeFolder theme(home.Root() + "/theme");
    theme.WriteFull();
    QImage top = Halves({200, 50}, true);
    for (int y = 0; y < 3; ++y)
        top.setPixelColor(100, y, kMagenta); // a notch in the active half
    theme.Image("top.bmp", top);
    theme.Ini(ThemeFolder::FrameSection() + "UsesTran=1\nTopTopHeight=0\n" + ThemeFolder::AllButtons());
    ASSERT_TRUE(ApplySkin(dialog, theme.ThemePath(), skinWin, bitmap));
    dialog.show();
    skinWin.SetActive(true);
    skinWin.RefreshFrame();
    const QRegion shape = dialog.mask();
    ASSERT_FALSE(shape.isEmpty());
    const int x = 4 + 100; // the top image starts after the left border
    EXPECT_FALSE(shape.contains(QPoint(x, 0)));
    EXPECT_TRUE(shape.contains(QPoint(x, 3)));
    EXPECT_TRUE(shape.contains(QPoint(x + 1, 0)));
    EXPECT_TRUE(shape.contains(QPoint(x, dialog.height() - 1)));
}

// A theme with absurd numbers still draws a frame (of its clamped numbers), with no overflow on the way.
TEST_F(RenderTest, AbsurdThemeNumbersDrawAFrame)
{
    ThemeFolder theme(home.Root() + "/theme");
    theme.WriteFull();
    theme.Ini(ThemeFolder::FrameSection() +
              "TopTopHeight=1000000000\nTopBotHeight=1000000000\nLeftTopHeight=-2147483648\n"
              "LeftBotHeight=2147483647\nBottomTopHeight=1000000000\nTextShift=-2147483648\n"
              "TextShiftVert=1000000000\nButtonImgCount=1000000000\nButtonCount=1\n"
              "[Button0]\nButtonImage=close.bmp\nAction=0\nXCoord=-2147483648\nYCoord=-2147483648\n"
              "[Buttons]\nBitmap=button.bmp\nTopHeight=1000000000\nBottomHeight=1000000000\n"
              "LeftWidth=-2147483648\nRightWidth=2147483647\n");
    ASSERT_TRUE(ApplySkin(dialog, theme.ThemePath(), skinWin, bitmap));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    skinWin.SetActive(true);
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(shot.pixelColor(skinWin.Theme().LeftWidth() + 5, 3), kActive) << "title bar";
    EXPECT_EQ(shot.pixelColor(1, shot.height() / 2), kActive) << "left border";
    (void)skinWin.HitTest(QPoint(shot.width() - 2, 2), shot.size());
    EXPECT_TRUE(skinWin.CloseRect(shot.size()).left() > shot.width()) << "the button lies where its number says";
}

TEST_F(RenderTest, WithoutThemeTheWindowKeepsTheStandardLook)
{
    const std::u16string missing = platform::FromNative(home.Root() + "/none/theme.ini");
    EXPECT_FALSE(ApplySkin(dialog, missing, skinWin, bitmap));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(dialog.FrameMargins().isNull());
    auto* ok = dialog.GetDlgItemAs<QPushButton>(ui::IDOK);
    EXPECT_TRUE(ok->mask().isEmpty());
    dialog.show();
    EXPECT_FALSE(dialog.grab().isNull());
}

TEST_F(RenderTest, ThemePathsOfTheTools)
{
    EXPECT_EQ(ThemePathUnder(VaultPaths::SetupFolder()), u"/skin/normalstyle/theme.ini")
        << "no installation folder recorded";
    ASSERT_TRUE(VaultPaths::WriteSetupPath(u"/opt/orvanta suite"));
    EXPECT_EQ(ThemePathUnder(VaultPaths::SetupFolder()), u"/opt/orvanta suite/skin/normalstyle/theme.ini");
    EXPECT_EQ(RelativeThemePath(), platform::JoinPath(platform::ProgramFolder(), u"skin/normalstyle/theme.ini"));
}

// The skinned base applies its theme once the framework has made the controls: frame and push buttons.
TEST(SkinnedDialogTest, TheThemeComesAfterTheFrameworksInitialisation)
{
    testing_support::TempHome home;
    struct Probe : CSkinnedDialog {
        explicit Probe(std::u16string theme) : CSkinnedDialog(SetupTemplate(), std::move(theme)) {}
        bool OnInitDialog() override
        {
            controlsAtInit = GetDlgItem(ui::IDOK) != nullptr;
            return CSkinnedDialog::OnInitDialog();
        }
        bool controlsAtInit = false;
    };
    Probe skinned(kDefaultTheme);
    EXPECT_FALSE(skinned.IsSkinned()) << "nothing before the dialog is created";
    ASSERT_TRUE(skinned.Create(nullptr));
    EXPECT_TRUE(skinned.controlsAtInit);
    EXPECT_TRUE(skinned.IsSkinned());
    EXPECT_FALSE(skinned.FrameMargins().isNull());
    EXPECT_NE(skinned.GetDlgItem(ui::IDOK)->findChild<CSkinButton*>(), nullptr);

    Probe plain(platform::FromNative(home.Root() + "/none/theme.ini"));
    ASSERT_TRUE(plain.Create(nullptr));
    EXPECT_FALSE(plain.IsSkinned());
    EXPECT_TRUE(plain.FrameMargins().isNull());
}

} // namespace
