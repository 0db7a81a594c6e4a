// The page host of the options tool, in process: layout, order, lazy pages, Escape, and the skin rule.
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "options/CMasterKeyDlg.h"
#include "options/CTunerApp.h"
#include "options/CTunerDlg.h"
#include "options/CUserDataDlg.h"
#include "skin/CSkinButton.h"
#include "tests/helpers/QuickKeyCosts.h"
#include "tests/options/OptionsFixture.h"
#include "ui/CSAPrefsStatic.h"

using namespace options_test;
using testing_support::WhenShown;

namespace {

// Null counts as not skinned, so a control the page lacks fails the check instead of crashing;
// only a CSkinButton that is a direct child of the button counts.
bool Skinned(const QWidget* button)
{
    return button && button->findChild<CSkinButton*>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

// Each test gets a temporary home, a recorder that catches message boxes in place of showing them,
// and a file chooser stub that answers with what the test queued before the click.
class TunerHostTest : public ::testing::Test {
protected:
    testing_support::TempHome home_;
    testing_support::MessageRecorder messages_;
    testing_support::FileChooserStub chooser_;
};

TEST_F(TunerHostTest, PagesInOrderPageZeroFirstPageOneMadeOnFirstSelection)
{
    // Set only inside the callback, so a host that never showed fails the final check and does not
    // pass every check inside the lambda unexamined.
    bool ran = false;
    // All checks run inside the callback while the window is live and modal; the lambda must close
    // the host, or the modal loop never returns.
    WhenShown<CTunerDlg>([&ran](CTunerDlg& host) {
        ran = true;
        EXPECT_EQ(host.windowTitle(), "Orvanta Options");
        ui::CTreeCtrl* tree = host.Tree();
        ASSERT_EQ(tree->topLevelItemCount(), 3);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "User Data");
        EXPECT_EQ(tree->topLevelItem(1)->text(0), "Master Key Manager");
        EXPECT_EQ(tree->topLevelItem(2)->text(0), "Security");
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(tree->topLevelItem(i)->icon(0).isNull()) << "image " << i << " of bitmap 130";
            EXPECT_EQ(tree->topLevelItem(i)->childCount(), 0);
        }
        EXPECT_EQ(host.GetDlgItem(ui::IDOK), nullptr) << "no OK button";
        EXPECT_EQ(host.GetDlgItem(ui::IDCANCEL), nullptr) << "no Cancel button";
        EXPECT_FALSE(host.GetDlgItem(ui::CSAPrefsDialog::IDC_PAGE_FRAME)->isVisible());

        // Page 0 on show, page 1 not made yet.
        EXPECT_EQ(host.CurrentPage(), 0);
        EXPECT_EQ(tree->GetSelectedItem(), tree->topLevelItem(0));
        EXPECT_EQ(host.CaptionBar()->GetWindowText(), u"User Data");
        EXPECT_EQ(host.CaptionBar()->ConstantText(), u"Orvanta");
        // Pages are made lazily: on show only page 0 exists, and page 1 is made on its first
        // selection.
        ASSERT_TRUE(host.PageCreated(0));
        EXPECT_FALSE(host.PageCreated(1));
        EXPECT_FALSE(host.PageCreated(2));
        ui::CSAPrefsSubDlg& userData = host.Page(0);
        EXPECT_TRUE(userData.isVisible());
        // Every page is placed at the same PageRect, so switching pages keeps the content in one
        // place.
        EXPECT_EQ(userData.geometry(), host.PageRect());
        EXPECT_TRUE(qobject_cast<CUserDataDlg*>(&userData));

        // The one skin walk covered page 0's buttons.
        EXPECT_TRUE(Skinned(userData.GetDlgItem(CUserDataDlg::IDC_IMPORT)));
        EXPECT_TRUE(Skinned(userData.GetDlgItem(CUserDataDlg::IDC_EXPORT)));

        // The page's construction succeeds, but AddPage refuses it because the host window already
        // exists.
        ui::CSAPrefsSubDlg late(CMasterKeyDlg::DialogTemplate131());
        EXPECT_FALSE(host.AddPage(late, u"Late")) << "no page added once the window exists";

        tree->SelectItem(tree->topLevelItem(1));
        // Await polls until the selection change has reached the host, so the checks after it see
        // the switch.
        ASSERT_TRUE(Await([&] { return host.CurrentPage() == 1; }));
        ASSERT_TRUE(host.PageCreated(1));
        ui::CSAPrefsSubDlg& masterKey = host.Page(1);
        EXPECT_TRUE(qobject_cast<CMasterKeyDlg*>(&masterKey));
        EXPECT_TRUE(masterKey.isVisible());
        EXPECT_FALSE(userData.isVisible()) << "kept, hidden";
        EXPECT_EQ(masterKey.geometry(), host.PageRect());
        EXPECT_EQ(host.CaptionBar()->GetWindowText(), u"Master Key Manager");
        // Page 1 is made after the single skin walk at show time, so none of its three buttons get
        // a skin child.
        for (int id : {CMasterKeyDlg::IDC_CHANGE, CMasterKeyDlg::IDC_CLEAR, CMasterKeyDlg::IDC_RESET})
            EXPECT_FALSE(Skinned(masterKey.GetDlgItem(id))) << "page 1 keeps the standard look: " << id;

        // Back to page 0: the same page object, not a new one.
        tree->SelectItem(tree->topLevelItem(0));
        ASSERT_TRUE(Await([&] { return host.CurrentPage() == 0; }));
        EXPECT_TRUE(userData.isVisible());
        EXPECT_FALSE(masterKey.isVisible());

        // Escape, on the host, the tree or a page, closes nothing.
        QTest::keyClick(&host, Qt::Key_Escape);
        QTest::keyClick(tree, Qt::Key_Escape);
        QTest::keyClick(userData.GetDlgItem(CUserDataDlg::IDC_IMPORT), Qt::Key_Escape);
        // Lets any queued close request run before the host's visibility is checked.
        QApplication::processEvents();
        EXPECT_TRUE(host.isVisible());
        host.close(); // the close box
    });
    // CTunerApp builds and runs the host itself, so the callback above fires inside InitInstance,
    // which returns false once the host is closed.
    CTunerApp app;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(ran);
    EXPECT_TRUE(messages_.shown.empty());
}

// The host skins page 0's buttons, yet their clicks belong to the page: a click on the skinned "Import
// from..." runs the import (which asks for a file), not a handler of the host.
TEST_F(TunerHostTest, SkinnedPageButtonsReportToTheirPage)
{
    // The store sits in its own block, so it is closed before the page runs, while the mapping
    // held by block lasts the whole test and the page finds the key unlocked.
    const auto block = SessionKeyMapping::Create();
    ASSERT_TRUE(block);
    {
        MasterKeyStore store;
        store.Open();
        ASSERT_TRUE(store.CreateMasterKey(u"key", testing_support::kQuickKeyCosts));
        ASSERT_TRUE(store.Unlock(u"key"));
    }
    CUserDataDlg userData;
    CMasterKeyDlg masterKey;
    // A theme file makes this host skinned, unlike a host given an empty path.
    CTunerDlg host(platform::FromNative(ORVANTA_SOURCE_DIR "/skin/normalstyle/theme.ini"));
    host.AddPage(userData, u"User Data");
    host.AddPage(masterKey, u"Master Key Manager");
    // One queued cancel for each of the two clicks below, so neither the import nor the export
    // touches a file or shows a message.
    chooser_.Cancel();
    chooser_.Cancel();
    WhenShown<CTunerDlg>([this, &userData](CTunerDlg& shown) {
        EXPECT_TRUE(shown.IsSkinned());
        EXPECT_FALSE(shown.FrameMargins().isNull());
        EXPECT_EQ(userData.geometry(), shown.PageRect()) << "placed inside the skinned frame";
        EXPECT_TRUE(shown.rect().contains(shown.PageRect()));
        auto* import = userData.GetDlgItemAs<QPushButton>(CUserDataDlg::IDC_IMPORT);
        ASSERT_TRUE(Skinned(import));
        // The chooser requests are recorded in order: index 0 comes from the import and asks to
        // open, index 1 comes from the export and asks to save.
        QTest::mouseClick(import, Qt::LeftButton, {}, import->rect().center());
        ASSERT_EQ(chooser_.requests.size(), 1u) << "the page's import ran";
        EXPECT_TRUE(chooser_.requests[0].open);
        auto* exportButton = userData.GetDlgItemAs<QPushButton>(CUserDataDlg::IDC_EXPORT);
        QTest::mouseClick(exportButton, Qt::LeftButton, {}, exportButton->rect().center());
        ASSERT_EQ(chooser_.requests.size(), 2u) << "the page's export ran";
        EXPECT_FALSE(chooser_.requests[1].open);
        shown.close();
    });
    host.DoModal();
    EXPECT_TRUE(messages_.shown.empty()) << "both choices were cancelled";
}

} // namespace
