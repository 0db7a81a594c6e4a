// The tray menu: its items for both logon states, the side title band, and which mouse message opens it.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>

#include "tests/agent/AgentFixture.h"
#include "ui/Resources.h"

namespace {

using agent_test::AgentTest;

// One menu entry flattened for comparison: id comes from CNewMenu::CommandId, and picture is the
// resource number whose bitmap matches the item's icon.
struct Row {
    std::string text; // "-" for a separator, "Help>" for the sub-menu item
    int id;
    int picture; // 0: none
};

// Walks the menu's actions in order. For an item with an icon, it renders the icon at 16 by 16,
// converts it and each resource bitmap from 132 to 140 to ARGB32 so that format differences cannot
// spoil equality, and keeps the first id that matches. An item without an icon gets 0.
std::vector<Row> Rows(const QMenu& menu)
{
    std::vector<Row> rows;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            rows.push_back({"-", 0, 0});
            continue;
        }
        // An item with a sub-menu gets a ">" suffix, so the Help entry reads "Help>".
        const std::string text = action->text().toStdString() + (action->menu() ? ">" : "");
        int picture = 0;
        if (!action->icon().isNull()) {
            const QImage shown = action->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
            for (int id = 132; id <= 140 && picture == 0; ++id)
                if (ui::LoadBitmapResource(id).toImage().convertToFormat(QImage::Format_ARGB32) == shown)
                    picture = id;
            if (picture == 0)
                picture = -1; // a picture that is none of ours
        }
        rows.push_back({text, ui::CNewMenu::CommandId(action), picture});
    }
    return rows;
}

// Declared in the same namespace as Row, so EXPECT_EQ on vectors of rows finds this operator and
// PrintTo through argument-dependent lookup.
bool operator==(const Row& a, const Row& b)
{
    return a.text == b.text && a.id == b.id && a.picture == b.picture;
}

void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{" << row.text << ", " << row.id << ", " << row.picture << "}";
}

// The parameter says whether a key is published before the menu is built.
class TrayMenuTest : public AgentTest, public testing::WithParamInterface<bool> {};

TEST_P(TrayMenuTest, ListsTheCommandsInOrderWithTheLogonItemReadFromTheBlock)
{
    const bool loggedOn = GetParam();
    // The handle is kept for the whole test; the menu reads the logon state from this block.
    const auto block = SessionKeyMapping::Create();
    ASSERT_TRUE(block);
    if (loggedOn) {
        const std::uint8_t key[16] = {1, 2, 3};
        ASSERT_TRUE(SessionKeyMapping::Publish(key));
    }
    CWardenDlg dialog;
    const auto menu = dialog.BuildTrayMenu();
    // Separators count as actions, so the logon item sits at index 7 and Help at index 1. The
    // tests below read both by those positions.
    const std::vector<Row> expected = {
        {"About", 32773, 132},
        {"Help>", 0, 0},
        {"Homepage", 32771, 136},
        {"-", 0, 0},
        {"Options", 32777, 138},
        {"Edit", 32774, 134},
        {"-", 0, 0},
        {loggedOn ? "Log off" : "Logon", 32778, 137},
        {"-", 0, 0},
        {"Exit", 32775, 135},
    };
    EXPECT_EQ(Rows(*menu), expected);

    const QMenu* help = menu->actions().at(1)->menu();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Rows(*help), (std::vector<Row>{{"Online Help", 32781, 139}, {"Support", 32782, 140}}));
    EXPECT_EQ(menu->GetMenuTitle(), u"Orvanta");
}

// The lambda turns false and true into the suffixes LoggedOff and LoggedOn.
INSTANTIATE_TEST_SUITE_P(LogonStates, TrayMenuTest, testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "LoggedOn" : "LoggedOff"; });

TEST_F(AgentTest, EachMenuReadsTheBlockAtItsOwnMoment)
{
    const auto block = SessionKeyMapping::Create();
    CWardenDlg dialog;
    // Each call builds a new menu from the same dialog, so the text follows the block's state at
    // that moment rather than at dialog creation.
    const auto logonText = [&] { return dialog.BuildTrayMenu()->actions().at(7)->text().toStdString(); };
    EXPECT_EQ(logonText(), "Logon");
    const std::uint8_t key[16] = {9};
    ASSERT_TRUE(SessionKeyMapping::Publish(key)); // logged on through another tool
    EXPECT_EQ(logonText(), "Log off");
    // Clearing the block turns the item back to "Logon".
    ASSERT_TRUE(SessionKeyMapping::Clear());
    EXPECT_EQ(logonText(), "Logon");
}

TEST_F(AgentTest, TheTitleRunsUpADarkBandLeftOfTheItems)
{
    CWardenDlg dialog;
    const auto menu = dialog.BuildTrayMenu();
    const int band = menu->TitleBandWidth();
    ASSERT_GT(band, 10);
    // The menu is rendered off screen into an image; RGB32 drops alpha, so the pixel checks read
    // the colours as drawn.
    const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_GT(image.height(), 100);
    // Every item must start at or right of the band, so no item is drawn over the title.
    for (QAction* action : menu->actions())
        EXPECT_GE(menu->actionGeometry(action).left(), band) << action->text().toStdString();

    // The bottom of the band is the caption colour; the top is lighter; the white title sits in the middle.
    const int x = band / 2;
    const QColor bottom = image.pixelColor(x, image.height() - 4);
    const QColor top = image.pixelColor(x, 3);
    // Only the blue channel is compared with the caption colour, within 24 levels.
    EXPECT_LT(std::abs(bottom.blue() - ui::CNewMenu::CaptionColor().blue()), 24);
    // A top more than 30 lightness units above the bottom shows the band shades upward.
    EXPECT_GT(top.lightness(), bottom.lightness() + 30);
    int whiteInMiddle = 0, whiteAtEnds = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int dx = 0; dx < band; ++dx) {
            if (image.pixelColor(dx, y).lightness() < 235)
                continue;
            // The middle is the half of the height around the centre: for a height of 200, rows 51
            // to 149 satisfy |y - 100| < 50. Any near-white pixel outside that counts against the
            // title.
            const bool middle = std::abs(y - image.height() / 2) < image.height() / 4;
            (middle ? whiteInMiddle : whiteAtEnds)++;
        }
    }
    EXPECT_GT(whiteInMiddle, 20);
    EXPECT_EQ(whiteAtEnds, 0);
    // The text runs upwards: it is taller than it is wide.
    int minY = image.height(), maxY = -1;
    // Columns 2 to band-2 skip the band's edges. A vertical extent of the white pixels larger than
    // the band's width means the text runs vertically.
    for (int y = 0; y < image.height(); ++y)
        for (int dx = 2; dx < band - 2; ++dx)
            if (image.pixelColor(dx, y).lightness() >= 235) {
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_GT(maxY - minY, band);
}

// Notes the pop-up menu that a call opens, choosing `choose` in it if given. A menu runs its own loop, so the
// probe acts inside it; when the call opens no menu the probe never acts and goes with the scope.
struct MenuProbe {
    QString title;
    int items = 0;
    bool opened = false;
    QTimer timer;

    // A zero single-shot timer fires at the next event loop turn, which is inside the menu's own
    // loop when the call opens one. Given choose, it makes the matching item active and presses
    // Return to run it; otherwise Escape dismisses the menu.
    void Arm(const QString& choose = {})
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this, choose] {
            // Only a CNewMenu counts, so any other kind of popup leaves the probe unmarked.
            auto* menu = qobject_cast<ui::CNewMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            title = QString::fromStdU16String(menu->GetMenuTitle());
            items = static_cast<int>(menu->actions().size());
            for (QAction* action : menu->actions())
                if (!choose.isEmpty() && action->text() == choose)
                    menu->setActiveAction(action);
            QKeyEvent key(QEvent::KeyPress, choose.isEmpty() ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &key);
        });
        timer.start(0);
    }
};

TEST_F(AgentTest, OnlyTheRightButtonPressOpensTheMenu)
{
    const auto block = SessionKeyMapping::Create();
    CWardenDlg dialog;
    const struct {
        const char* name;
        long message;
        bool opens;
    } cases[] = {
        {"left down", ui::WM_LBUTTONDOWN, false},     {"left up", ui::WM_LBUTTONUP, false},
        {"left double", ui::WM_LBUTTONDBLCLK, false}, {"middle up", ui::WM_MBUTTONUP, false},
        {"right up", ui::WM_RBUTTONUP, false},        {"move", 0x0200, false},
        {"right down", ui::WM_RBUTTONDOWN, true},
    };
    // Each case gets a fresh probe, so a timer left pending by a case that opened no menu is
    // destroyed with it and cannot fire into the next case.
    for (const auto& c : cases) {
        MenuProbe probe;
        probe.Arm();
        // The callback returns 0 for every message, whether or not it opens the menu.
        EXPECT_EQ(dialog.OnTrayCallback(CWardenDlg::kTrayIconId, c.message), 0);
        EXPECT_EQ(probe.opened, c.opens) << c.name;
        if (c.opens) {
            EXPECT_EQ(probe.title, "Orvanta");
            // Ten actions, the same count as the expected rows of the full tray menu, separators
            // included.
            EXPECT_EQ(probe.items, 10);
        }
    }
    EXPECT_TRUE(Started(0).empty()); // dismissing the menu runs nothing
}

TEST_F(AgentTest, APressWhileTheMenuIsOpenOpensNoSecondMenu)
{
    CWardenDlg dialog;
    int opened = 0;
    // The outer timer runs inside the first menu's loop and sends a second right press from there.
    // The nested timer is started first, so it would fire inside any second menu's loop.
    QTimer::singleShot(0, [&] {
        QWidget* first = QApplication::activePopupWidget();
        if (!first)
            return;
        ++opened;
        // A nested menu would run its own loop inside the second press; it is counted and closed there.
        QTimer nested;
        nested.setSingleShot(true);
        QObject::connect(&nested, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget(); popup && popup != first) {
                ++opened;
                popup->close();
            }
        });
        nested.start(0);
        dialog.OnTrayCallback(CWardenDlg::kTrayIconId, ui::WM_RBUTTONDOWN);
        // Closing the first menu ends its loop, which lets the outer OnTrayCallback return.
        first->close();
    });
    dialog.OnTrayCallback(CWardenDlg::kTrayIconId, ui::WM_RBUTTONDOWN);
    EXPECT_EQ(opened, 1);
}

TEST_F(AgentTest, TheMenuOpensBesideThePointNeverOverIt)
{
    CWardenDlg dialog;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The points lie 5 pixels inside each corner of the available area, so every placement must
    // flip away from at least one screen edge.
    for (const QPoint corner : {screen.topLeft() + QPoint(5, 5), screen.topRight() + QPoint(-5, 5),
                                screen.bottomLeft() + QPoint(5, -5), screen.bottomRight() + QPoint(-5, -5)}) {
        const auto menu = dialog.BuildTrayMenu();
        QRect placed;
        // The menu is the timer's context, so the callback is dropped if the menu goes first.
        // Closing the menu ends TrackPopupMenu, which lets the loop go on.
        QTimer::singleShot(50, menu.get(), [&] {
            placed = menu->geometry();
            menu->close();
        });
        menu->TrackPopupMenu(corner);
        EXPECT_FALSE(placed.isEmpty());
        // At most the menu's top-left corner touches the point, as where there is room.
        EXPECT_FALSE(placed.adjusted(1, 1, 0, 0).contains(corner)) << corner.x() << "," << corner.y();
        EXPECT_TRUE(screen.contains(placed)) << corner.x() << "," << corner.y();
    }
}

TEST_F(AgentTest, AnItemChosenInTheOpenMenuRunsItsCommand)
{
    const auto block = SessionKeyMapping::Create();
    CWardenDlg dialog;
    MenuProbe probe;
    // Choosing Edit presses Return on that item inside the menu's loop, so its command runs before
    // OnTrayCallback returns.
    probe.Arm("Edit");
    dialog.OnTrayCallback(CWardenDlg::kTrayIconId, ui::WM_RBUTTONDOWN);
    EXPECT_TRUE(probe.opened);
    EXPECT_EQ(Started(), std::vector<std::string>{"Ledger"});
}

TEST(SystemTrayTest, OnlyAContextActivationIsARightButtonPress)
{
    // Context is the activation that maps to the one message the menu test above shows opening the
    // menu; every other reason must map elsewhere.
    EXPECT_EQ(ui::CSystemTray::MouseMessageFor(QSystemTrayIcon::Context), ui::WM_RBUTTONDOWN);
    for (const auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick,
                              QSystemTrayIcon::Unknown})
        EXPECT_NE(ui::CSystemTray::MouseMessageFor(reason), ui::WM_RBUTTONDOWN) << reason;
}

// No tray yet (as offscreen): the icon is made anyway, waits undocked, and goes when removed. Docking when a tray
// appears is seen under Xvfb (first_start_xvfb.sh).
TEST(SystemTrayTest, WithoutASystemTrayTheIconWaitsToDock)
{
    // The undocked state can only be seen where the display has no tray.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this display has a system tray";
    ui::CSystemTray tray;
    bool called = false;
    // No mouse event reaches the icon here, so the callback must never run.
    EXPECT_TRUE(tray.Create(QIcon(), u"Orvanta", 129, [&](unsigned, long) { called = true; }));
    EXPECT_TRUE(tray.IsAdded());
    EXPECT_FALSE(tray.IsDocked());
    ASSERT_NE(tray.Icon(), nullptr);
    EXPECT_TRUE(tray.Icon()->isVisible());
    EXPECT_EQ(tray.Icon()->toolTip(), QStringLiteral("Orvanta"));
    tray.RemoveIcon();
    EXPECT_FALSE(tray.IsAdded());
    tray.RemoveIcon(); // harmless twice
    EXPECT_FALSE(called);
}

} // namespace
