// The message box service: what the box shows, and what each answer returns.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <ostream>

#include "platform/MessageService.h"
#include "tests/helpers/TempHome.h"
#include "ui/DialogUnits.h"
#include "ui/MessageBox.h"

namespace {

using platform::MsgButtons;
using platform::MsgIcon;

// An answer by the Enter key, in the table's answer column (no box here offers Retry).
constexpr QMessageBox::StandardButton kEnterKey = QMessageBox::Retry;

// Holds what the box displayed, captured inside the box's own loop before it is answered, so the
// test can check it after ShowMessage returns.
struct Shown {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget* parent = nullptr;
    // Starts at AutoText, so a box that never set a format fails the PlainText check.
    Qt::TextFormat format = Qt::AutoText;
};

// Shows one box through the service and answers it with `answer` (a button, Escape when NoButton, or Enter).
int ShowAndAnswer(const platform::MessageRequest& request, QMessageBox::StandardButton answer, Shown& shown)
{
    // Capturing by reference works because ShowMessage does not return until the box closes, and
    // that happens only after this lambda has run.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The default button is stored as its standard-button kind, or as NoButton when the box
        // has none.
        shown = {box->text(),
                 box->windowTitle(),
                 box->icon(),
                 box->standardButtons(),
                 box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton,
                 box->parentWidget(),
                 box->textFormat()};
        // Escape and Enter are sent as keys so the box's own key handling decides the answer. Any
        // other answer clicks that button directly.
        if (answer == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else if (answer == kEnterKey)
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->button(answer)->click();
    });
    // Returns the platform result code, not the Qt button.
    return platform::ShowMessage(request);
}

// One row: the request's icon and buttons, the Qt icon and buttons they must become, how the box
// is answered, the code it returns, and the button Enter picks.
struct BoxCase {
    const char* name;
    MsgIcon icon;
    MsgButtons buttons;
    QMessageBox::Icon qtIcon;
    QMessageBox::StandardButtons qtButtons;
    QMessageBox::StandardButton answer; // NoButton: Escape; kEnterKey: the Enter key
    int result;
    QMessageBox::StandardButton defaultButton; // the safe answer: what Enter takes
};

// Cases print as their names in test listings.
void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class MessageBoxTest : public testing::TestWithParam<BoxCase> {
protected:
    // Each test routes ShowMessage to the Qt box. TearDown clears the handler so later tests do
    // not inherit it.
    void SetUp() override { ui::InstallMessageBox(); }
    void TearDown() override { platform::SetMessageHandler({}); }
    testing_support::TempHome home_;
};

TEST_P(MessageBoxTest, ShowsExactlyWhatWasAskedAndReturnsTheAnswer)
{
    const BoxCase& c = GetParam();
    platform::MessageRequest request;
    // Double spaces, a trailing space and a tag-like part check that the text reaches the box
    // unchanged.
    request.text = u"Master Key  modify action was failure,please check your input <b>x</b> ";
    request.caption = u"Orvanta Information";
    request.icon = c.icon;
    request.buttons = c.buttons;
    Shown shown;
    EXPECT_EQ(ShowAndAnswer(request, c.answer, shown), c.result);
    EXPECT_EQ(shown.text, QString::fromStdU16String(request.text));
    // Plain text keeps the tag-like part literal instead of rendering it as markup.
    EXPECT_EQ(shown.format, Qt::PlainText);
    EXPECT_EQ(shown.title, QStringLiteral("Orvanta Information"));
    EXPECT_EQ(shown.icon, c.qtIcon);
    EXPECT_EQ(shown.buttons, c.qtButtons);
    EXPECT_EQ(shown.defaultButton, c.defaultButton);
}

using QB = QMessageBox;
// Escape gives the cancelling choice: Cancel where the box has one, otherwise No, otherwise OK.
// Enter takes the default button, which is that same choice, so Enter on a Yes/No box returns
// IDNO.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxTest,
    testing::Values(
        BoxCase{"informationOk", MsgIcon::Information, MsgButtons::Ok, QB::Information, QB::Ok, QB::Ok, platform::IDOK,
                QB::Ok},
        BoxCase{"warningEscape", MsgIcon::Warning, MsgButtons::Ok, QB::Warning, QB::Ok, QB::NoButton, platform::IDOK,
                QB::Ok},
        BoxCase{"errorOk", MsgIcon::Error, MsgButtons::Ok, QB::Critical, QB::Ok, QB::Ok, platform::IDOK, QB::Ok},
        BoxCase{"noIcon", MsgIcon::None, MsgButtons::Ok, QB::NoIcon, QB::Ok, QB::Ok, platform::IDOK, QB::Ok},
        BoxCase{"okCancelCancel", MsgIcon::Question, MsgButtons::OkCancel, QB::Question, QB::Ok | QB::Cancel,
                QB::Cancel, platform::IDCANCEL, QB::Cancel},
        BoxCase{"okCancelEscape", MsgIcon::Question, MsgButtons::OkCancel, QB::Question, QB::Ok | QB::Cancel,
                QB::NoButton, platform::IDCANCEL, QB::Cancel},
        BoxCase{"yesNoYes", MsgIcon::Information, MsgButtons::YesNo, QB::Information, QB::Yes | QB::No, QB::Yes,
                platform::IDYES, QB::No},
        BoxCase{"yesNoNo", MsgIcon::Information, MsgButtons::YesNo, QB::Information, QB::Yes | QB::No, QB::No,
                platform::IDNO, QB::No},
        BoxCase{"yesNoEscapeIsNo", MsgIcon::Question, MsgButtons::YesNo, QB::Question, QB::Yes | QB::No, QB::NoButton,
                platform::IDNO, QB::No},
        BoxCase{"yesNoCancelCancel", MsgIcon::Question, MsgButtons::YesNoCancel, QB::Question,
                QB::Yes | QB::No | QB::Cancel, QB::Cancel, platform::IDCANCEL, QB::Cancel},
        BoxCase{"okEnter", MsgIcon::Information, MsgButtons::Ok, QB::Information, QB::Ok, kEnterKey, platform::IDOK,
                QB::Ok},
        BoxCase{"okCancelEnterIsCancel", MsgIcon::Question, MsgButtons::OkCancel, QB::Question, QB::Ok | QB::Cancel,
                kEnterKey, platform::IDCANCEL, QB::Cancel},
        BoxCase{"yesNoEnterIsNo", MsgIcon::Question, MsgButtons::YesNo, QB::Question, QB::Yes | QB::No, kEnterKey,
                platform::IDNO, QB::No},
        BoxCase{"yesNoCancelEnterIsCancel", MsgIcon::Question, MsgButtons::YesNoCancel, QB::Question,
                QB::Yes | QB::No | QB::Cancel, kEnterKey, platform::IDCANCEL, QB::Cancel}),
    [](const testing::TestParamInfo<BoxCase>& row) { return std::string(row.param.name); });

TEST_F(MessageBoxTest, TheOwnerWindowBecomesTheBoxsParent)
{
    QWidget owner;
    platform::MessageRequest request;
    // With an owner, the box is created as the owner's child window.
    request.owner = &owner;
    request.text = u"Delete Data successful!";
    request.caption = u"Orvanta";
    Shown shown;
    EXPECT_EQ(ShowAndAnswer(request, QMessageBox::Ok, shown), platform::IDOK);
    EXPECT_EQ(shown.parent, &owner);

    request.owner = nullptr;
    // Only the parent is checked here, so the result is ignored.
    ShowAndAnswer(request, QMessageBox::Ok, shown);
    // Without an owner, the box has no parent.
    EXPECT_EQ(shown.parent, nullptr);
}

// The box looks like the suite's dialogs (their font, plain buttons), sits on the middle of its owner, and
// gives the keyboard back to the control that had it once it closes.
TEST_F(MessageBoxTest, ItLooksLikeTheDialogsSitsOnItsOwnerAndGivesTheKeyboardBack)
{
    QWidget owner;
    // The owner carries the dialog font, which the box must copy.
    owner.setFont(ui::DialogUnits::DialogFont(u"MS Shell Dlg", 8));
    owner.setGeometry(200, 150, 420, 260);
    auto* field = new QLineEdit(&owner);
    // A second edit gives the owner another place focus could land.
    new QLineEdit(&owner);
    owner.show();
    owner.activateWindow();
    // Focus is set and restored only within an active window, so the test waits for activation
    // before giving the field focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    field->setFocus();

    QFont font;
    bool plainButtons = true;
    QPoint boxCentre, ownerCentre;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        font = box->font();
        for (const QAbstractButton* button : box->buttons())
            plainButtons = plainButtons && button->icon().isNull();
        boxCentre = box->frameGeometry().center();
        ownerCentre = owner.frameGeometry().center();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(platform::ShowMessage(&owner, u"Are you sure?", u"Orvanta", MsgIcon::Question, MsgButtons::YesNo),
              platform::IDYES);
    EXPECT_EQ(font, owner.font());
    EXPECT_TRUE(plainButtons);
    // The two centres may differ by a pixel or two through integer rounding of the geometries.
    EXPECT_LE((boxCentre - ownerCentre).manhattanLength(), 2);
    // Focus comes back after the box has closed, so the check polls for it rather than reading it
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    EXPECT_EQ(QApplication::activeWindow(), &owner);
}

} // namespace
