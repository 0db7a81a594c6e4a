// The Qt window layer under a real toolbar (offscreen): the toolbar under the cursor answers for its button,
// the button shows pressed while the menu is open, and the menu opens below it with the site names.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>

#include "platform/Text.h"
#include "platform/qt/QtWindowLayer.h"
#include "tests/helpers/TempHome.h"
#include "tests/toolbarbutton/FakeBrowser.h"
#include "toolbarbutton/CORVAIEButton.h"

namespace {

// Each test gets a fresh fixture: a temporary home, a window layer and a main window whose toolbar
// holds three actions. The button under test is added third, so the toolbar hit test should report
// it at index 2 (Back is 0, Forward is 1).
class QtWindowLayerTest : public ::testing::Test {
protected:
    QtWindowLayerTest()
    {
        // The window sits at a known place on the screen, so global and toolbar coordinates differ
        // and each conversion in the tests has to be right.
        window.setGeometry(100, 100, 600, 300);
        toolbar = window.addToolBar(QStringLiteral("Browser"));
        toolbar->addAction(QStringLiteral("Back"));
        toolbar->addAction(QStringLiteral("Forward"));
        button = toolbar->addAction(QStringLiteral("Orvanta"));
        window.show();
        // Pending events are handled before any geometry is read, so that showing the window and
        // laying out the toolbar have taken effect.
        QApplication::processEvents();
        const QRect rect = toolbar->actionGeometry(button);
        // QCursor::setPos takes screen coordinates, so the centre of the button is mapped to
        // global coordinates first; the layer's CursorPos then reports this point.
        QCursor::setPos(toolbar->mapToGlobal(rect.center()));
    }

    // Members are built in declaration order and destroyed in reverse, so the temporary home is in
    // place before the layer and the window exist, and it outlasts them both.
    testing_support::TempHome home;
    platform::QtWindowLayer layer;
    QMainWindow window;
    // The main window takes ownership of the toolbar through addToolBar, so this pointer is never
    // deleted here.
    QToolBar* toolbar = nullptr;
    QAction* button = nullptr;
};

TEST_F(QtWindowLayerTest, TheToolbarUnderTheCursorAnswersForItsButton)
{
    const auto cursor = layer.CursorPos();
    const auto bar = layer.WindowFromPoint(cursor);
    // The layer's window handles are widget addresses: the handle found under the cursor must be
    // exactly the toolbar widget.
    ASSERT_EQ(bar, reinterpret_cast<platform::WindowHandle>(toolbar));
    EXPECT_EQ(layer.ClassName(bar), u"QToolBar");
    // The hit test takes toolbar-relative coordinates, so the global cursor point goes through
    // ScreenToClient first.
    const int index = layer.ToolbarHitTest(bar, layer.ScreenToClient(bar, cursor));
    EXPECT_EQ(index, 2);
    int command = -1;
    ASSERT_TRUE(layer.ToolbarButtonCommand(bar, index, command));
    platform::Rect rect;
    // The button's rectangle is looked up by its command, not by its index.
    ASSERT_TRUE(layer.ToolbarButtonRect(bar, command, rect));
    const QRect expected = toolbar->actionGeometry(button);
    EXPECT_EQ(rect.left, expected.left());
    // The layer's bottom edge is exclusive: top plus height, one row below QRect::bottom().
    EXPECT_EQ(rect.bottom, expected.top() + expected.height());
    // Command 7 belongs to no button on this toolbar, so no rectangle is found.
    EXPECT_FALSE(layer.ToolbarButtonRect(bar, 7, rect));
    // The main window is not a toolbar, and hit-testing it gives -1.
    EXPECT_EQ(layer.ToolbarHitTest(reinterpret_cast<platform::WindowHandle>(&window), {0, 0}), -1);
    // A handle that is no widget of this process is no window.
    EXPECT_EQ(layer.ClassName(0x10), u"");
    EXPECT_FALSE(layer.IsVisible(0x10));
}

TEST_F(QtWindowLayerTest, TheButtonsMenuOpensBelowItWhilePressed)
{
    // The "&" in the shortcut's file name checks that the menu shows the character literally
    // instead of taking it as a mnemonic.
    testing_support::WriteFile(home.DataHome() + "/orvanta/Favorites/Orvanta/Tom & Jerry.url",
                               "[InternetShortcut]\r\nURL=https://tj.example/\r\n");
    quickpick_test::BrowserSetup setup;
    setup.frame = reinterpret_cast<platform::WindowHandle>(&window);
    auto site = com::Object<com::IServiceProvider>::Make<quickpick_test::FakeSite>(setup);
    com::Ptr<com::IObjectWithSite> object;
    // The button is made with no outer object, and only IObjectWithSite is asked for at first.
    ASSERT_EQ(quickpick::CORVAIEButton::CreateInstance(nullptr, com::IObjectWithSite::uuid,
                                                       reinterpret_cast<void**>(object.Put())),
              com::S_OK);
    ASSERT_EQ(object->SetSite(site.Get()), com::S_OK);

    QPoint menuAt;
    QStringList texts;
    bool pressedWhileOpen = false;
    // Exec runs the menu modally and does not return until it closes. This timer fires inside that
    // nested loop, waits for the popup, records what it sees, then closes the menu with Escape so
    // Exec can return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Early ticks can come before the popup is shown; they return and the next tick tries
        // again.
        if (!menu)
            return;
        // The timer is stopped before anything else, so a later tick cannot act on the same menu a
        // second time.
        closer.stop();
        menuAt = menu->pos();
        for (QAction* action : menu->actions())
            texts << action->text();
        // The pressed state is read here because only while the menu is open should the button
        // show as down.
        pressedWhileOpen = qobject_cast<QToolButton*>(toolbar->widgetForAction(button))->isDown();
        // A screenshot is taken only when the environment variable names a file to save it to.
        if (const char* shot = std::getenv("QUICKPICK_MENU_SHOT")) {
            // The browser window with the menu over it, to look at.
            QPixmap scene = window.grab();
            QPainter painter(&scene);
            // The menu is a separate top-level popup, so its global position is mapped into window
            // coordinates before it is painted onto the window's image.
            painter.drawPixmap(window.mapFromGlobal(menu->pos()), menu->grab());
            painter.end();
            scene.save(QString::fromLocal8Bit(shot));
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key at once, so the menu is already closing when the lambda
        // returns.
        QApplication::sendEvent(menu, &escape);
    });
    closer.start(10);
    auto target = com::Ptr<com::IOleCommandTarget>::QueryFrom(object.Get());
    // An Exec with no command group and command 0 opens the button's menu, and returns only after
    // the timer has closed it.
    EXPECT_EQ(target->Exec(nullptr, 0, 0, nullptr, nullptr), com::S_OK);

    const QRect rect = toolbar->actionGeometry(button);
    // The menu's top-left corner is the button's bottom-left corner: left, then top plus height,
    // in global coordinates.
    EXPECT_EQ(menuAt, toolbar->mapToGlobal(QPoint(rect.left(), rect.top() + rect.height())));
    // QMenu treats "&" as a mnemonic marker, so the item text has to double it for the name to
    // show unchanged.
    EXPECT_EQ(texts, QStringList{QStringLiteral("Tom && Jerry")}); // "&" shown as itself
    EXPECT_TRUE(pressedWhileOpen);
    // Once the menu is gone the button is no longer down.
    EXPECT_FALSE(qobject_cast<QToolButton*>(toolbar->widgetForAction(button))->isDown());
}

TEST_F(QtWindowLayerTest, AMenuOfManySitesIsOneColumnThatScrolls)
{
    platform::PopupMenuRequest request;
    for (int i = 0; i < 300; ++i)
        request.items.push_back(u"Site " + platform::FromAnsi(std::to_string(i)));
    request.point = {10, 10};
    // Each distinct left edge is one column; a single value means every item sits in the same
    // column.
    QSet<int> columns;
    int menuHeight = 0;
    QString lastVisible;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        closer.stop();
        for (QAction* action : menu->actions())
            columns.insert(menu->actionGeometry(action).left());
        menuHeight = menu->height();
        // The keyboard still walks the whole list: End reaches the last site, scrolling it into view.
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(menu, &end);
        if (QAction* active = menu->activeAction())
            lastVisible = active->text();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(menu, &escape);
    });
    closer.start(10);
    // The menu was closed with Escape, so no item was chosen and TrackPopupMenu returns 0.
    EXPECT_EQ(layer.TrackPopupMenu(request), 0);
    EXPECT_EQ(columns.size(), 1);
    EXPECT_GT(menuHeight, 0);
    // The 300 items are taller than the screen, so a height that fits means the menu scrolls
    // instead of growing or wrapping into more columns.
    EXPECT_LE(menuHeight, QGuiApplication::primaryScreen()->availableGeometry().height());
    // After End, the active item is the last of the 300 sites, which shows the whole list is still
    // reachable.
    EXPECT_EQ(lastVisible, QStringLiteral("Site 299"));
}

} // namespace
