// Frame metrics, hit testing, border tiling and the window commands of the skinned frame.
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "skin/ApplySkin.h"
#include "skin/BorderPiece.h"
#include "skin/CMyBitmap.h"
#include "skin/CSkinWin.h"
#include "tests/skin/ThemeFixture.h"
#include "ui/CDialog.h"

namespace {

using namespace skin_test;
using Part = CSkinWin::Part;

// Each test gets a fresh temporary home and, before its body runs, the full test theme written
// under it. home is declared before theme because members are built in declaration order, and
// theme's folder is taken from home.Root().
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { theme.WriteFull(); }
    testing_support::TempHome home;
    ThemeFolder theme{home.Root() + "/theme"};
};

// The Top image is 200 x 50 with stacked halves, so the title height is half its height. Likewise
// a left image 8 wide gives 4, a right image 10 wide gives 5, and a bottom image 6 high gives 3.
// The expected minimum width of 218 adds the full widths of the left, top and right images.
TEST_F(FrameTest, MetricsComeFromTheImageHalves)
{
    CSkinWin skinWin;
    ASSERT_TRUE(skinWin.LoadSkin(theme.ThemePath()));
    const skin::FrameTheme& frame = skinWin.Theme();
    EXPECT_EQ(frame.TitleHeight(), 25) << "a Top image of 200 x 50";
    EXPECT_EQ(frame.LeftWidth(), 4);
    EXPECT_EQ(frame.RightWidth(), 5);
    EXPECT_EQ(frame.BottomHeight(), 3);
    EXPECT_EQ(skinWin.MinimumSize(), QSize(8 + 200 + 10, 40 + 20));
    EXPECT_EQ(skinWin.IconRect(), QRect(4, 5, 16, 16));
}

// One row of a hit-test table: a label for the failure message, a point in window coordinates, and
// the part HitTest must report.
struct HitCase {
    const char* name;
    QPoint point;
    Part expected;
};

// The window is 300 x 200 and the buttons sit 30, 55 and 80 from the right, so close spans x
// 270..289. The point (2, 24) on the left border still counts as the top-left corner because that
// corner runs down the 25-pixel title. A point at y 25 is already client.
TEST_F(FrameTest, HitTestsInOrder)
{
    CSkinWin skinWin;
    ASSERT_TRUE(skinWin.LoadSkin(theme.ThemePath()));
    const QSize window(300, 200);
    // Close 270..289, maximize 245..264, minimize 220..239, all 2..21 high.
    const HitCase sizable[] = {
        {"close", {275, 10}, Part::Close},
        {"minimize", {230, 10}, Part::Minimize},
        {"maximize", {250, 10}, Part::Maximize},
        {"icon", {10, 10}, Part::SysMenu},
        {"top left", {1, 1}, Part::TopLeft},
        {"left beside title", {2, 24}, Part::TopLeft},
        {"top right", {298, 1}, Part::TopRight},
        {"bottom left", {1, 199}, Part::BottomLeft},
        {"bottom right", {298, 199}, Part::BottomRight},
        {"left", {3, 100}, Part::Left},
        {"right", {295, 100}, Part::Right},
        {"top", {100, 2}, Part::Top},
        {"bottom", {100, 197}, Part::Bottom},
        {"caption", {100, 10}, Part::Caption},
        {"client", {100, 100}, Part::Client},
        {"caption ends at the title", {100, 25}, Part::Client},
    };
    // All three style flags are on, so sizing edges and both boxes take part in hit testing.
    skinWin.SetStyle(true, true, true);
    for (const auto& c : sizable)
        EXPECT_EQ(skinWin.HitTest(c.point, window), c.expected) << "sizable: " << c.name;

    const HitCase fixed[] = {
        {"close", {275, 10}, Part::Close},
        {"no minimize button without the minimize box", {230, 10}, Part::Caption},
        {"no maximize button without the maximize box", {250, 10}, Part::Caption},
        {"border of a fixed frame", {1, 100}, Part::Client},
        {"above the caption", {100, 2}, Part::Client},
        {"caption from y 5", {100, 5}, Part::Caption},
        {"icon", {19, 20}, Part::SysMenu},
    };
    // With the flags off, the borders and the minimize and maximize places fall back to client or
    // caption. The icon point (19, 20) is the bottom-right pixel of the icon rect (4, 5, 16, 16),
    // so the rect's last row and column count as inside.
    skinWin.SetStyle(false, false, false);
    for (const auto& c : fixed)
        EXPECT_EQ(skinWin.HitTest(c.point, window), c.expected) << "fixed: " << c.name;
}

TEST_F(FrameTest, CaptionButtonsComeBeforeTheSizingCorners)
{
    // Rewrites the theme file with a single button placed 10 from the right, so it spans x
    // 290..309 and overlaps the top-right sizing corner. The images written in SetUp stay in the
    // folder.
    theme.Ini(ThemeFolder::FrameSection() + "ButtonCount=1\n[Button0]\nButtonImage=close.bmp\nXCoord=10\n");
    CSkinWin skinWin;
    ASSERT_TRUE(skinWin.LoadSkin(theme.ThemePath()));
    skinWin.SetStyle(true, true, true);
    // The point (297, 1) lies inside both the sizing corner and the close button, and the button
    // must win.
    EXPECT_EQ(skinWin.HitTest({297, 1}, {300, 200}), Part::Close);
    EXPECT_EQ(skinWin.HitTest({230, 10}, {300, 200}), Part::Caption) << "a box without a theme button";
}

// A strip whose pixel i has red i * 20, drawn along a target of the given length.
std::vector<int> DrawStrip(int head, int tail, int length, Qt::Orientation along)
{
    // Ten source pixels with red 0, 20, ..., 180, so each drawn pixel's red divided by 20 names
    // its source index.
    const bool horizontal = along == Qt::Horizontal;
    QImage strip(horizontal ? 10 : 1, horizontal ? 1 : 10, QImage::Format_ARGB32);
    for (int i = 0; i < 10; ++i)
        strip.setPixelColor(horizontal ? i : 0, horizontal ? 0 : i, QColor(i * 20, 0, 0));
    QImage target(horizontal ? length : 1, horizontal ? 1 : length, QImage::Format_ARGB32);
    // White marks pixels the drawing never touched; they come back as -1.
    target.fill(Qt::white);
    {
        // The painter lives in its own scope so painting on the target has ended before its pixels
        // are read.
        QPainter painter(&target);
        skin::DrawBorderPiece(painter, strip, strip.rect(), target.rect(), head, tail, along);
    }
    std::vector<int> sources;
    for (int i = 0; i < length; ++i) {
        const QColor c = target.pixelColor(horizontal ? i : 0, horizontal ? 0 : i);
        sources.push_back(c == Qt::white ? -1 : c.red() / 20);
    }
    return sources;
}

// Worked case: head 2, tail 3, length 20 copies sources 0 and 1 first and 7..9 last, then repeats
// the five middle sources 2..6 three times over the 15 places between. When the target is shorter
// than both ends, as with length 4, the tail's three pixels fill the end and the head keeps only
// place 0.
TEST(BorderPieceTest, EndPiecesCopiedAndTheMiddleTiled)
{
    struct Case {
        const char* name;
        int head, tail, length;
        std::vector<int> expected; // the strip pixel shown at each place
    } cases[] = {
        {"ends and tiled middle", 2, 3, 20, {0, 1, 2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"no end pieces", 0, 0, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}},
        {"far piece starts after the near one", 6, 6, 12, {0, 1, 2, 3, 4, 5, 6, 6, 6, 7, 8, 9}},
        {"shorter than both ends", 2, 3, 4, {0, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        // The same expectations must hold whether the strip is laid out along x or along y.
        EXPECT_EQ(DrawStrip(c.head, c.tail, c.length, Qt::Horizontal), c.expected) << c.name;
        EXPECT_EQ(DrawStrip(c.head, c.tail, c.length, Qt::Vertical), c.expected) << c.name << " (vertical)";
    }
}

// Records the close requests and system commands it receives instead of acting on them, so tests
// can count what the frame sent. It creates its window in the constructor.
class Dialog : public ui::CDialog {
public:
    explicit Dialog(std::uint32_t extraStyle) : ui::CDialog(SetupTemplate(extraStyle)) { Create(nullptr); }
    void OnCancel() override { ++cancels; }
    void OnSysCommand(int command) override { sysCommands.push_back(command); }
    int cancels = 0;
    std::vector<int> sysCommands;
};

// Show builds a new dialog on each call, replacing any earlier one, skins it with this fixture's
// skinWin and bitmap, and waits until it is on screen. dialog is declared last, so it is destroyed
// before the skin objects applied to it.
class WindowTest : public FrameTest {
protected:
    void Show(std::uint32_t extraStyle)
    {
        dialog = std::make_unique<Dialog>(extraStyle);
        ASSERT_TRUE(ApplySkin(*dialog, theme.ThemePath(), skinWin, bitmap));
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Grabs the whole dialog on each call and reads the colour at the centre of rect, which is in
    // window coordinates.
    QColor PixelAt(const QRect& rect) { return dialog->grab().toImage().pixelColor(rect.center()); }

    CSkinWin skinWin;
    CMyBitmap bitmap;
    std::unique_ptr<Dialog> dialog;
};

TEST_F(WindowTest, InstallingTakesOverTheFrameAroundTheClientArea)
{
    Show(0);
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The margins (4, 25, 5, 3) are the test theme's left width, title height, right width and
    // bottom height. The OK button's dialog-unit rect lands shifted by the left and top margins.
    EXPECT_EQ(dialog->FrameMargins(), QMargins(4, 25, 5, 3));
    EXPECT_EQ(dialog->ClientRect().topLeft(), QPoint(4, 25));
    const QRect ok = dialog->GetDlgItem(ui::IDOK)->geometry();
    EXPECT_EQ(ok.topLeft(), dialog->MapDialogRect(83, 97, 50, 16).topLeft() + QPoint(4, 25));
    EXPECT_FALSE(skinWin.IsSizable());
    EXPECT_FALSE(skinWin.HasMinimizeBox());
    // Skinning changes the window flags only; the template's style bits stay as written.
    EXPECT_EQ(dialog->Template().style & ui::WS_SYSMENU, ui::WS_SYSMENU) << "the template keeps its style";
}

TEST_F(WindowTest, CaptionButtonsShowTheirFrames)
{
    Show(0);
    const QSize size = dialog->size();
    // close.bmp has three frames of grey 10, 20 and 30. The first is shown normally, the third
    // under the pointer and the second while pressed. With no minimize box, the minimize place
    // shows the title's active colour.
    EXPECT_EQ(PixelAt(skinWin.CloseRect(size)), QColor(10, 10, 10)) << "normal";
    EXPECT_EQ(PixelAt(skinWin.ButtonRect(skin::CaptionAction::Minimize, size)), kActive)
        << "no minimize button without the minimize box";
    QTest::mouseMove(dialog.get(), skinWin.CloseRect(size).center());
    EXPECT_EQ(PixelAt(skinWin.CloseRect(size)), QColor(30, 30, 30)) << "pointer over";
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, skinWin.CloseRect(size).center());
    EXPECT_EQ(PixelAt(skinWin.CloseRect(size)), QColor(20, 20, 20)) << "pressed";
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, skinWin.CloseRect(size).center());
    // Releasing over the button completes the click and reaches OnCancel once.
    EXPECT_EQ(dialog->cancels, 1) << "the close button sends a close request";
}

TEST_F(WindowTest, CloseActsOnlyWhenReleasedOverIt)
{
    Show(0);
    const QRect close = skinWin.CloseRect(dialog->size());
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, close.center());
    // Pressing on close and releasing at (100, 100), off the button, must not count as a close
    // request.
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(dialog->cancels, 0);
}

TEST_F(WindowTest, MaximizeFillsTheWorkAreaAndRestoreReturns)
{
    Show(ui::WS_THICKFRAME | ui::WS_MINIMIZEBOX | ui::WS_MAXIMIZEBOX);
    const QRect before = dialog->geometry();
    // Uses the sizable style with both boxes; the dialog's minimum size must be the one the skin
    // computed.
    EXPECT_EQ(dialog->minimumSize(), skinWin.MinimumSize());
    const QRect maximize = skinWin.MaximizeRect(dialog->size());
    QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, maximize.center());
    EXPECT_EQ(skinWin.WindowState(), CSkinWin::State::Maximized);
    EXPECT_EQ(dialog->geometry(), dialog->screen()->availableGeometry());
    // max.bmp and restore.bmp share the place 55 from the right, so while maximized the green-150
    // restore image replaces the green-100 maximize image.
    EXPECT_EQ(PixelAt(skinWin.MaximizeRect(dialog->size())), QColor(0, 150, 0)) << "the restore button shows";
    EXPECT_EQ(skinWin.HitTest({1, 100}, dialog->size()), Part::Client) << "no sizing while maximized";

    // Restore is sent as a command rather than a click, and the geometry from before maximizing
    // must come back exactly.
    skinWin.OnCommand(CSkinWin::Command::Restore);
    EXPECT_EQ(skinWin.WindowState(), CSkinWin::State::Normal);
    EXPECT_EQ(dialog->geometry(), before);
    EXPECT_EQ(PixelAt(skinWin.MaximizeRect(dialog->size())), QColor(0, 100, 0));
}

TEST_F(WindowTest, DoubleClickOnTheCaptionTogglesASizableWindow)
{
    Show(ui::WS_THICKFRAME | ui::WS_MAXIMIZEBOX);
    // The point (100, 12) is inside the 25-pixel title and left of every button, so it hits the
    // caption; each double click toggles the state.
    QTest::mouseDClick(dialog.get(), Qt::LeftButton, {}, QPoint(100, 12));
    EXPECT_EQ(skinWin.WindowState(), CSkinWin::State::Maximized);
    QTest::mouseDClick(dialog.get(), Qt::LeftButton, {}, QPoint(100, 12));
    EXPECT_EQ(skinWin.WindowState(), CSkinWin::State::Normal);
}

TEST_F(WindowTest, WindowMenuOffersWhatTheStyleAllows)
{
    struct Case {
        const char* name;
        std::uint32_t style;
        std::vector<bool> enabled; // Restore, Move, Size, Minimize, Maximize, Close
    } cases[] = {
        {"fixed dialog", 0, {false, true, false, false, false, true}},
        {"sizable with boxes",
         ui::WS_THICKFRAME | ui::WS_MINIMIZEBOX | ui::WS_MAXIMIZEBOX,
         {false, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        // Show replaces the dialog for each case. The flags are read in menu order with separators
        // skipped; in the normal state Restore is disabled in both cases.
        Show(c.style);
        const std::unique_ptr<QMenu> menu = skinWin.CreateWindowMenu();
        std::vector<bool> enabled;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                enabled.push_back(action->isEnabled());
        EXPECT_EQ(enabled, c.enabled) << c.name;
    }
}

TEST_F(WindowTest, DraggingTheCaptionMovesTheWindow)
{
    Show(0);
    const QPoint before = dialog->pos();
    // Pressing on the caption and moving by (30, 20) must move the window by the same amount.
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, QPoint(100, 12));
    QTest::mouseMove(dialog.get(), QPoint(130, 32));
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, QPoint(100, 12));
    EXPECT_EQ(dialog->pos(), before + QPoint(30, 20));
}

} // namespace

namespace {

TEST_F(WindowTest, DraggingAnEdgeResizesDownToTheSmallestSize)
{
    Show(ui::WS_THICKFRAME);
    const QSize before = dialog->size();
    // This point is 2 pixels inside the 5-wide right border, and dragging it 40 to the right
    // widens the window by 40. Dragging the bottom edge 1000 up cannot shrink the window below the
    // skin's minimum height.
    const QPoint edge(before.width() - 2, before.height() / 2);
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(dialog.get(), edge + QPoint(40, 0));
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    EXPECT_EQ(dialog->size(), before + QSize(40, 0));

    const QPoint bottom(dialog->width() / 2, dialog->height() - 1);
    QTest::mousePress(dialog.get(), Qt::LeftButton, {}, bottom);
    QTest::mouseMove(dialog.get(), bottom - QPoint(0, 1000));
    QTest::mouseRelease(dialog.get(), Qt::LeftButton, {}, bottom - QPoint(0, 1000));
    EXPECT_EQ(dialog->height(), skinWin.MinimumSize().height());
}

} // namespace

namespace {

TEST_F(WindowTest, TheDialogsOwnWindowMenuItemsReachItAsSystemCommands)
{
    Show(0);
    // The dialog's own item is appended after the frame's items and a separator. With nine actions
    // it is last and Close is at index 6. Running it passes its id to OnSysCommand, and running
    // Close reaches OnCancel.
    dialog->AppendSystemMenuItem(u"About Orvanta...", 0x10);
    const std::unique_ptr<QMenu> menu = skinWin.CreateWindowMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 9); // five commands, a separator, Close, a separator, the dialog's item
    EXPECT_EQ(actions.last()->text(), QStringLiteral("About Orvanta..."));
    skinWin.RunMenuAction(*actions.last());
    EXPECT_EQ(dialog->sysCommands, std::vector<int>{0x10});
    skinWin.RunMenuAction(*actions[6]); // Close
    EXPECT_EQ(dialog->cancels, 1);
}

} // namespace
