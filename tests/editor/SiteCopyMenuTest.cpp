// The editor's copy menu and shortcuts and the tree's keyboard search, on a real tree widget (offscreen, whose
// clipboard lives in this process). The X clipboard itself is covered by ledger_clip_xvfb.sh.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

#include "editor/SiteCopyMenu.h"
#include "platform/Registry.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"
#include "ui/VividTree.h"

namespace {

using Field = SiteCopyMenu::Field;

struct Site {
    std::u16string user, password;
};

class SiteCopyMenuTest : public testing::Test {
protected:
    void SetUp() override
    {
        QApplication::clipboard()->clear();
        tree_.resize(200, 300);
        root_ = tree_.InsertItem(u"Orvanta", nullptr, ui::CTreeCtrl::InsertAt::Last, true);
        for (const auto& [name, site] : sites_)
            items_[name] = tree_.InsertItem(name, root_, ui::CTreeCtrl::InsertAt::First);
        tree_.Expand(root_);
        tree_.show();
        tree_.activateWindow();
        tree_.setFocus();
        QApplication::processEvents();
    }

    bool Read(ui::HTREEITEM item, Field field, std::u16string& value)
    {
        if (item == root_)
            return false;
        const auto site = sites_.find(tree_.GetItemText(item));
        if (site == sites_.end())
            return false;
        value = field == Field::UserName ? site->second.user : site->second.password;
        return true;
    }

    static QString Clipboard() { return QApplication::clipboard()->text(); }

    // Opens the context menu of the current item as the menu key does and, once it shows, picks entry n (from 0).
    bool PickFromMenu(int entry)
    {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            testing_support::WaitFor([&] { return menu_.OpenMenu() && menu_.OpenMenu()->isVisible(); },
                                     testing_support::kWaitLimit, [] { QApplication::processEvents(); });
            QMenu* open = menu_.OpenMenu();
            if (!open)
                return;
            shown = true;
            // The menu opens with no entry active: the first Down makes the first entry active.
            for (int i = 0; i <= entry; ++i)
                QTest::keyClick(open, Qt::Key_Down);
            QTest::keyClick(open, Qt::Key_Return);
            if (open->isVisible())
                open->close(); // a key that missed must not leave the test waiting in the menu
        });
        // What the window system makes of the menu key (the real key is pressed in ledger_clip_xvfb.sh).
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), tree_.mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(&tree_, &event);
        return shown;
    }

    testing_support::TempHome home_;
    std::map<std::u16string, Site> sites_ = {
        {u"amber", {u"amber-user", u"amber-pw"}},
        {u"Ärzte Portal", {u"\u00e4rztin", u"p\u00e4ss w\u00f6rd"}},
        {u"zeta", {u"", u"zeta-pw"}},
    };
    ui::VividTree tree_;
    ui::HTREEITEM root_ = nullptr;
    std::map<std::u16string, ui::HTREEITEM> items_;
    SiteCopyMenu menu_{
        tree_, [this](ui::HTREEITEM item, Field field, std::u16string& value) { return Read(item, field, value); }};
};

TEST_F(SiteCopyMenuTest, ShortcutsCopyTheCurrentSiteWithTheHint)
{
    struct Case {
        std::u16string site;
        Qt::Key key;
        QString expected;
    };
    const Case cases[] = {
        {u"amber", Qt::Key_C, "amber-pw"},
        {u"amber", Qt::Key_B, "amber-user"},
        {u"Ärzte Portal", Qt::Key_B, QString::fromUtf8("\xc3\xa4rztin")},
        {u"Ärzte Portal", Qt::Key_C, QString::fromUtf8("p\xc3\xa4ss w\xc3\xb6rd")},
    };
    for (const Case& c : cases) {
        tree_.setCurrentItem(items_.at(c.site));
        QApplication::clipboard()->setText("before");
        QTest::keyClick(&tree_, c.key, Qt::ControlModifier);
        EXPECT_EQ(Clipboard(), c.expected) << c.key;
        const QMimeData* data = QApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->data("x-kde-passwordManagerHint"), QByteArray("secret"));
        EXPECT_TRUE(menu_.Clipboard().Pending());
    }
    // Other keys with Ctrl, and C without it, copy nothing.
    tree_.setCurrentItem(items_.at(u"amber"));
    QApplication::clipboard()->setText("before");
    QTest::keyClick(&tree_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&tree_, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "before");
}

TEST_F(SiteCopyMenuTest, TheRootHasNoMenuAndCopiesNothing)
{
    tree_.setCurrentItem(root_);
    QApplication::clipboard()->setText("before");
    EXPECT_FALSE(PickFromMenu(0)) << "no menu for the root";
    QTest::keyClick(&tree_, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&tree_, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_FALSE(menu_.Clipboard().Pending());
    // A site with an empty user name copies the empty text: what the site holds.
    EXPECT_FALSE(menu_.Copy(nullptr, Field::Password));
}

TEST_F(SiteCopyMenuTest, MenuKeyOpensTheMenuOfTheCurrentSite)
{
    tree_.setCurrentItem(items_.at(u"amber"));
    ASSERT_TRUE(PickFromMenu(0));
    EXPECT_EQ(Clipboard(), "amber-user");
    tree_.setCurrentItem(items_.at(u"zeta"));
    ASSERT_TRUE(PickFromMenu(1));
    EXPECT_EQ(Clipboard(), "zeta-pw");
}

TEST_F(SiteCopyMenuTest, CopyClearsAfterTheDelayOnlyWhenStillOurs)
{
    // The delay is the user's setting: one second here.
    ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, u"Software\\Orvanta", u"ClipboardClearSeconds",
                                      platform::RegValue::Dword(1)));
    QSignalSpy finished(&menu_.Clipboard(), &platform::SecretClipboard::Finished);
    tree_.setCurrentItem(items_.at(u"amber"));
    QTest::keyClick(&tree_, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(Clipboard(), "amber-pw");
    ASSERT_TRUE(finished.wait(testing_support::kWaitLimit.count()));
    EXPECT_EQ(finished.takeFirst().at(0).toBool(), true);
    EXPECT_EQ(Clipboard(), "");

    QTest::keyClick(&tree_, Qt::Key_C, Qt::ControlModifier);
    QApplication::clipboard()->setText("someone else's");
    ASSERT_TRUE(finished.wait(testing_support::kWaitLimit.count()));
    EXPECT_EQ(finished.takeFirst().at(0).toBool(), false);
    EXPECT_EQ(Clipboard(), "someone else's");
}

TEST_F(SiteCopyMenuTest, CopyIsClearedWhenTheMenuGoes)
{
    {
        ui::VividTree tree;
        ui::HTREEITEM site = tree.InsertItem(u"solo");
        SiteCopyMenu menu(tree, [](ui::HTREEITEM, Field, std::u16string& value) {
            value = u"solo-pw";
            return true;
        });
        ASSERT_TRUE(menu.Copy(site, Field::Password));
        ASSERT_EQ(Clipboard(), "solo-pw");
    }
    EXPECT_EQ(Clipboard(), "");
}

// Typing in the tree goes to the first item whose text starts with what was typed, case ignored, also for
// non-ASCII names and on the gradient tree.
TEST(TreeKeyboardSearchTest, TypingJumpsToTheFirstSiteStartingWithIt)
{
    ui::VividTree tree;
    tree.resize(200, 300);
    ui::HTREEITEM root = tree.InsertItem(u"Orvanta", nullptr, ui::CTreeCtrl::InsertAt::Last, true);
    for (const char16_t* name : {u"Zeta", u"\u00c9cole", u"Eagle", u"\u00e9t\u00e9", u"\u041c\u0438\u0440", u"amber"})
        tree.InsertItem(name, root, ui::CTreeCtrl::InsertAt::Last);
    tree.Expand(root);
    tree.show();
    tree.setFocus();
    // Each case types its characters as one search, however slowly the machine runs.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(600000);
    struct Case {
        QString typed;
        std::u16string expected;
    };
    const Case cases[] = {
        {"z", u"Zeta"},
        {"ea", u"Eagle"},
        {QString::fromUtf8("\xc3\xa9"), u"\u00c9cole"},                 // é finds École first
        {QString::fromUtf8("\xc3\xa9t"), u"\u00e9t\u00e9"},             // ét: été
        {QString::fromUtf8("\xd0\xbc\xd0\xb8"), u"\u041c\u0438\u0440"}, // Cyrillic, lower case typed
        {"AM", u"amber"},
    };
    for (const Case& c : cases) {
        tree.setCurrentItem(root);
        tree.keyboardSearch({}); // a new search, as after the search delay
        // Typed as a keyboard gives them: the key of the upper-case letter, with the text typed.
        for (const QChar ch : c.typed) {
            const auto key = static_cast<Qt::Key>(ch.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, &tree, key, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, &tree, key, QString(ch), Qt::NoModifier);
        }
        ASSERT_TRUE(tree.currentItem());
        EXPECT_EQ(tree.GetItemText(tree.currentItem()), c.expected) << c.typed.toStdString();
    }
    QApplication::setKeyboardInputInterval(interval);
}

} // namespace
