// Running dialogs: how they end, keys, the message map, data exchange, secrets in edits.
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>

#include "tests/helpers/TempHome.h"
#include "tests/ui/TestTemplates.h"
#include "ui/CDialog.h"
#include "ui/SecretEdit.h"

namespace {

using namespace ui;
using namespace ui_test;

// The logon table with a key member exchanged with edit 1000; records which ends ran.
class KeyDlg : public CDialog {
public:
    explicit KeyDlg(const DialogTemplate& t = LogonTemplate()) : CDialog(t) {}
    std::u16string key;
    // Names of the overridden end handlers, in the order they ran.
    std::vector<std::string> calls;
    // An optional hook run after the base initialisation, which lets a test act before the dialog
    // is first shown.
    std::function<void(KeyDlg&)> onInit;

    bool OnInitDialog() override
    {
        // The base runs first, so the hook acts on an initialised dialog.
        CDialog::OnInitDialog();
        if (onInit)
            onInit(*this);
        return true;
    }
    void OnOK() override
    {
        calls.push_back("OnOK");
        // Records the call before the base's own ending, so the end tests see both the call and
        // the result code it gives.
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        calls.push_back("OnCancel");
        CDialog::OnCancel();
    }
    // Binds edit 1000 to key; whoever starts the exchange chooses the direction.
    void DoDataExchange(CDataExchange& dx) override { DDX_Text(dx, 1000, key); }
    // Counts show events, so a test can prove the dialog was never shown.
    int shows = 0;

protected:
    void showEvent(QShowEvent* event) override
    {
        ++shows;
        CDialog::showEvent(event);
    }
};

// Runs the dialog modally and does `act` once its loop runs.
int RunWith(CDialog& dialog, std::function<void()> act)
{
    // The dialog is the timer's context object, so the action runs inside the loop DoModal starts
    // and is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, std::move(act));
    return dialog.DoModal();
}

// One way of ending: the action, the code DoModal must return, and the end handlers expected to
// run.
struct EndCase {
    const char* name;
    std::function<void(KeyDlg&)> act;
    int result;
    std::vector<std::string> calls;
};

// Cases print as their names in test listings.
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class EndTest : public testing::TestWithParam<EndCase> {};

TEST_P(EndTest, EachWayOfEndingGivesItsCode)
{
    testing_support::TempHome home;
    KeyDlg dialog;
    const EndCase& c = GetParam();
    EXPECT_EQ(RunWith(dialog, [&] { c.act(dialog); }), c.result);
    EXPECT_EQ(dialog.calls, c.calls);
    // Every row also leaves the dialog hidden.
    EXPECT_FALSE(dialog.isVisible());
}

// Escape and the close box go through OnCancel, and Enter in the edit, including keypad Enter,
// goes through OnOK. Enter on a focused push button presses that button rather than the default.
// EndDialog skips both handlers and returns its code as given.
INSTANTIATE_TEST_SUITE_P(
    Table, EndTest,
    testing::Values(
        EndCase{"okButton", [](KeyDlg& d) { QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton); }, IDOK, {"OnOK"}},
        EndCase{"cancelButton",
                [](KeyDlg& d) { QTest::mouseClick(d.GetDlgItem(IDCANCEL), Qt::LeftButton); },
                IDCANCEL,
                {"OnCancel"}},
        EndCase{"escapeInEdit",
                [](KeyDlg& d) { QTest::keyClick(d.GetDlgItem(1000), Qt::Key_Escape); },
                IDCANCEL,
                {"OnCancel"}},
        EndCase{"closeBox", [](KeyDlg& d) { d.close(); }, IDCANCEL, {"OnCancel"}},
        EndCase{"enterInEdit", [](KeyDlg& d) { QTest::keyClick(d.GetDlgItem(1000), Qt::Key_Return); }, IDOK, {"OnOK"}},
        EndCase{"keypadEnter",
                [](KeyDlg& d) { QTest::keyClick(d.GetDlgItem(1000), Qt::Key_Enter, Qt::KeypadModifier); },
                IDOK,
                {"OnOK"}},
        EndCase{"enterOnFocusedCancel",
                [](KeyDlg& d) {
                    d.GetDlgItem(IDCANCEL)->setFocus();
                    QTest::keyClick(&d, Qt::Key_Return);
                },
                IDCANCEL,
                {"OnCancel"}},
        EndCase{"endDialogCode", [](KeyDlg& d) { d.EndDialog(42); }, 42, {}},
        EndCase{"sendClicked", [](KeyDlg& d) { d.SendClicked(IDOK); }, IDOK, {"OnOK"}}),
    [](const testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

TEST(ModalTest, BoundHandlersTakeTheClicksOfOkAndCancelAndTheCancelKeys)
{
    testing_support::TempHome home;
    KeyDlg dialog;
    int cancels = 0;
    // A bound handler replaces the default ending for its id. None of the cancels below closes the
    // dialog, and OnCancel never runs.
    dialog.OnClicked(IDCANCEL, [&] { ++cancels; });
    dialog.OnClicked(IDOK, [&] { dialog.EndDialog(5); });
    EXPECT_EQ(RunWith(dialog,
                      [&] {
                          QTest::keyClick(dialog.GetDlgItem(1000), Qt::Key_Escape);
                          // The close box is routed to the Cancel handler as well.
                          dialog.close();
                          QTest::mouseClick(dialog.GetDlgItem(IDCANCEL), Qt::LeftButton);
                          EXPECT_TRUE(dialog.isVisible());
                          dialog.GotoDlgCtrl(1000); // the click took the focus to Cancel
                          // Enter now reaches the bound OK handler, whose EndDialog(5) is the only
                          // way this run ends.
                          QTest::keyClick(dialog.GetDlgItem(1000), Qt::Key_Return);
                      }),
              5);
    // Escape, the close box and the Cancel click make three calls.
    EXPECT_EQ(cancels, 3);
    EXPECT_TRUE(dialog.calls.empty());
}

TEST(ModalTest, EnterDoesNothingWhileTheDefaultButtonIsDisabled)
{
    testing_support::TempHome home;
    // In this template OK stays disabled after typing, so neither Enter in the edit nor Enter on
    // the dialog reaches its handler.
    KeyDlg dialog(TwoKeyTemplate());
    int oks = 0;
    dialog.OnClicked(IDOK, [&] { ++oks; });
    EXPECT_EQ(RunWith(dialog,
                      [&] {
                          QTest::keyClicks(dialog.GetDlgItem(1000), "abc");
                          QTest::keyClick(dialog.GetDlgItem(1000), Qt::Key_Return);
                          QTest::keyClick(&dialog, Qt::Key_Return);
                          EXPECT_EQ(oks, 0);
                          // Once OK is enabled, Enter in the other edit presses it.
                          dialog.EnableDlgItem(IDOK, true);
                          QTest::keyClick(dialog.GetDlgItem(1001), Qt::Key_Return);
                          EXPECT_EQ(oks, 1);
                          dialog.EndDialog(9);
                      }),
              9);
}

TEST(ModalTest, EndDialogDuringInitialisationNeverShowsTheDialog)
{
    testing_support::TempHome home;
    KeyDlg dialog;
    // Ending from inside OnInitDialog makes DoModal return that code without the dialog ever being
    // shown.
    dialog.onInit = [](KeyDlg& d) { d.EndDialog(3); };
    EXPECT_EQ(dialog.DoModal(), 3);
    EXPECT_EQ(dialog.shows, 0);
}

// A window that refuses to become visible, as the tray agent's does.
class HiddenDlg : public KeyDlg {
public:
    // Every request to show is turned into a hide.
    void setVisible(bool) override { KeyDlg::setVisible(false); }
};

TEST(ModalTest, AWindowThatStaysHiddenStillRunsItsLoop)
{
    testing_support::TempHome home;
    HiddenDlg dialog;
    bool seenHidden = false;
    EXPECT_EQ(RunWith(dialog,
                      [&] {
                          // The action still runs, so DoModal's loop does not depend on the window
                          // being visible.
                          seenHidden = !dialog.isVisible();
                          dialog.EndDialog(IDOK);
                      }),
              IDOK);
    EXPECT_TRUE(seenHidden);
}

TEST(ModalTest, TheDialogIsApplicationModalAndFocusesTheFirstEdit)
{
    testing_support::TempHome home;
    KeyDlg dialog;
    RunWith(dialog, [&] {
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        // Initial focus goes to the edit rather than to a button.
        EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(1000));
        dialog.EndDialog(IDCANCEL);
    });
}

TEST(ModalTest, AnErrorInAHandlerEndsTheLoopsAndLeavesDoModal)
{
    testing_support::TempHome home;
    KeyDlg outer;
    KeyDlg inner(TwoKeyTemplate());
    // Typing into the inner dialog's edit throws from its change handler.
    inner.OnChanged(1000, [] { throw std::runtime_error("unable to open database"); });
    bool innerLeft = false;
    outer.OnClicked(IDOK, [&] {
        // Queued with the inner dialog as context, so it runs inside the inner loop.
        QTimer::singleShot(0, &inner, [&] { QTest::keyClicks(inner.GetDlgItem(1000), "k"); });
        try {
            inner.DoModal();
        } catch (...) {
            innerLeft = true;
            // Rethrown so that the outer OK handler fails too and the error passes through the
            // outer loop.
            throw;
        }
    });
    // Enter on the outer edit fires its OK handler, which opens the inner dialog.
    QTimer::singleShot(0, &outer, [&] { QTest::keyClick(outer.GetDlgItem(1000), Qt::Key_Return); });
    // The exception leaves both nested DoModal calls, reaches this caller, and leaves both dialogs
    // hidden.
    EXPECT_THROW(outer.DoModal(), std::runtime_error);
    EXPECT_TRUE(innerLeft);
    EXPECT_FALSE(outer.isVisible());
    EXPECT_FALSE(inner.isVisible());
    // Outside any loop the program's own call gets the error straight away.
    EXPECT_THROW(outer.SendClicked(IDOK), std::runtime_error);
}

TEST(MessageMapTest, ChangesFireOnTypingAndOnTextSetByTheProgram)
{
    testing_support::TempHome home;
    KeyDlg dialog(TwoKeyTemplate());
    std::vector<std::u16string> seen;
    // The handler reads the edit's text each time it fires, so seen records the text after each
    // change.
    dialog.OnChanged(1000, [&] { seen.push_back(dialog.GetDlgItemText(1000)); });
    int others = 0;
    dialog.OnChanged(1001, [&] { ++others; });
    RunWith(dialog, [&] {
        QTest::keyClicks(dialog.GetDlgItem(1000), "ab");
        dialog.SetDlgItemText(1000, u"x");
        QTest::keyClick(dialog.GetDlgItem(1000), Qt::Key_Backspace);
        dialog.EndDialog(IDCANCEL);
    });
    // Two typed letters, the program's SetDlgItemText, then a backspace make four changes; text
    // set by the program counts as a change.
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"a", u"ab", u"x", u""}));
    // Handlers are per control, so changes to 1000 never reach the handler for 1001.
    EXPECT_EQ(others, 0);
}

TEST(MessageMapTest, TreeSelectionAndCheckBoxClicksReachTheirHandlers)
{
    testing_support::TempHome home;
    KeyDlg dialog(EditorTemplate());
    std::vector<QString> selected;
    // Current-item changes made by the program also fire the selection handler.
    dialog.OnSelChanged(1000, [&] {
        QTreeWidgetItem* item = dialog.GetDlgItemAs<QTreeWidget>(1000)->currentItem();
        selected.push_back(item ? item->text(0) : QString());
    });
    std::vector<bool> checks;
    dialog.OnClicked(1005, [&] { checks.push_back(dialog.IsDlgButtonChecked(1005)); });
    RunWith(dialog, [&] {
        auto* tree = dialog.GetDlgItemAs<QTreeWidget>(1000);
        auto* root = new QTreeWidgetItem(tree, QStringList(QStringLiteral("Orvanta")));
        auto* site = new QTreeWidgetItem(root, QStringList(QStringLiteral("a")));
        tree->setCurrentItem(root);
        tree->setCurrentItem(site);
        // Clicked a few pixels in from the top left corner, so the click falls on the box.
        QTest::mouseClick(dialog.GetDlgItem(1005), Qt::LeftButton, {}, QPoint(5, 5));
        dialog.CheckDlgButton(1005, false); // the program's own change is no click
        QTest::mouseClick(dialog.GetDlgItem(1005), Qt::LeftButton, {}, QPoint(5, 5));
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(selected, (std::vector<QString>{QStringLiteral("Orvanta"), QStringLiteral("a")}));
    // Both clicks see the box checked. The first click checks it, CheckDlgButton clears it without
    // calling the handler, and the second click checks it again.
    EXPECT_EQ(checks, (std::vector<bool>{true, true}));
}

TEST(DataExchangeTest, MembersReachTheControlsAtStartAndComeBackOnOk)
{
    testing_support::TempHome home;
    KeyDlg dialog;
    // A character outside the basic plane, so the exchange must keep its surrogate pair intact in
    // both directions.
    dialog.key = u"start \U0001F511";
    std::u16string shown;
    EXPECT_EQ(RunWith(dialog,
                      [&] {
                          shown = dialog.GetDlgItemText(1000);
                          auto* edit = dialog.GetDlgItemAs<QLineEdit>(1000);
                          edit->setText(QStringLiteral("S\u00e9cret "));
                          QTest::keyClicks(edit, "typed");
                          // Enter ends the dialog with IDOK, which copies the edit's text back
                          // into key.
                          QTest::keyClick(edit, Qt::Key_Return);
                      }),
              IDOK);
    EXPECT_EQ(shown, u"start \U0001F511");
    // setText replaced the starting text, and the typed letters followed it.
    EXPECT_EQ(dialog.key, u"S\u00e9cret typed");
    dialog.key = u"back";
    // UpdateData(false) pushes members to the controls outside the modal loop as well.
    EXPECT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(dialog.GetDlgItemText(1000), u"back");
}

TEST(SecretEditTest, WipingAnEditLeavesNothingToUndo)
{
    testing_support::TempHome home;
    KeyDlg dialog;
    RunWith(dialog, [&] {
        auto* edit = dialog.GetDlgItemAs<QLineEdit>(1000);
        QTest::keyClicks(edit, "master-key");
        ASSERT_TRUE(edit->isUndoAvailable());
        // Empties the edit and also clears its undo history, so the secret cannot be restored by
        // undo.
        dialog.WipeDlgItem(1000);
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_FALSE(edit->isUndoAvailable());
        edit->undo();
        EXPECT_TRUE(edit->text().isEmpty());
        dialog.EndDialog(IDCANCEL);
    });
}

// The wipe reaches the edit's own buffer because, once the edit is emptied, a copy of its text is that buffer's
// only holder (public QString behaviour this test pins down for the Qt we build with).
TEST(SecretEditTest, AfterEmptyingTheEditACopyOfItsTextIsTheBuffersOnlyHolder)
{
    testing_support::TempHome home;
    // The check is run for both echo modes.
    for (const auto mode : {QLineEdit::Normal, QLineEdit::Password}) {
        QLineEdit edit;
        edit.setEchoMode(mode);
        edit.show();
        QTest::keyClicks(&edit, "master-key");
        QString held = edit.text();
        // Address of the characters the copy points at.
        const QChar* buffer = held.constData();
        // Reading the text again yields the same buffer, so the copy shares it rather than holding
        // a fresh array.
        EXPECT_EQ(edit.text().constData(), buffer) << "the copy shares the edit's buffer";
        edit.setText(QString());
        // After setText the edit no longer refers to the old buffer, so the copy holds it alone.
        EXPECT_TRUE(held.isDetached()) << mode;
        // data() on a sole holder does not detach, so writing through it reaches the very
        // characters the edit had held.
        EXPECT_EQ(held.data(), buffer) << "no copy made: the wipe writes where the text lay";
        WipeLineEdit(edit); // an empty edit stays empty
        EXPECT_TRUE(edit.text().isEmpty());
    }
}

} // namespace
