// Templates to pixels and the control each template row becomes.
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>

#include "tests/helpers/TempHome.h"
#include "tests/ui/TestTemplates.h"
#include "ui/CDialog.h"

namespace {

using namespace ui;
using namespace ui_test;

// A dialog whose controls exist without running it.
class Built : public CDialog {
public:
    // Create with no parent builds the controls from the template at once, so tests can inspect
    // widgets and geometry without running a modal loop.
    explicit Built(const DialogTemplate& t) : CDialog(t) { Create(nullptr); }
};

TEST(DialogUnitsTest, BaseUnitsComeFromTheDialogFontsMetrics)
{
    testing_support::TempHome home;
    // MS Shell Dlg does not resolve to a real family here. The font must fall back to a sans-serif
    // face while keeping the 8 point size.
    const DialogUnits units(u"MS Shell Dlg", 8);
    EXPECT_EQ(units.Font().pointSize(), 8);
    EXPECT_NE(QFontInfo(units.Font()).family(), QStringLiteral("MS Shell Dlg"));
    EXPECT_EQ(QFontInfo(units.Font()).styleHint(), QFont::SansSerif);

    const QFontMetrics metrics(units.Font());
    // Base X is the average advance of the 52 letters, rounded. For example, 312 pixels across
    // gives 6.
    const double average =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    EXPECT_EQ(units.BaseX(), static_cast<int>(std::lround(average)));
    EXPECT_EQ(units.BaseY(), metrics.height());
    // Each unit rounds half away from zero: du * base / 4 across, du * base / 8 down.
    for (int du : {0, 1, 2, 3, 7, 50, 83, 137, 268, -5}) {
        // Tags any failure inside the loop with the unit count being checked.
        SCOPED_TRACE(du);
        // With BaseX 6, X(7) is 7 * 6 / 4 = 10.5, which rounds to 11. The -5 row checks that
        // negatives also round away from zero, so -7.5 becomes -8.
        EXPECT_EQ(units.X(du), static_cast<int>(std::lround(du * units.BaseX() / 4.0)));
        // With BaseY 13, Y(14) is 14 * 13 / 8 = 22.75, which gives 23.
        EXPECT_EQ(units.Y(du), static_cast<int>(std::lround(du * units.BaseY() / 8.0)));
    }
}

TEST(DialogUnitsTest, ControlsLandWhereTheMetricsSayAndTheClientAreaIsTheTemplates)
{
    testing_support::TempHome home;
    const DialogTemplate t = LogonTemplate();
    Built dialog(t);
    const DialogUnits& units = dialog.Units();
    // The window size is the template's 274 by 58 units converted to pixels, before any frame
    // margins.
    EXPECT_EQ(dialog.size(), QSize(units.X(274), units.Y(58)));
    // Leading spaces in the template caption are kept, not trimmed.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("                     Orvanta Logon"));
    QWidget* edit = dialog.GetDlgItem(1000);
    ASSERT_NE(edit, nullptr);
    // Each of x, y, width and height is converted on its own, so rounding applies per value rather
    // than to the far edge.
    EXPECT_EQ(edit->geometry(), QRect(units.X(94), units.Y(30), units.X(111), units.Y(14)));
    EXPECT_EQ(dialog.GetDlgItem(IDOK)->geometry(), QRect(units.X(210), units.Y(9), units.X(50), units.Y(16)));
    // Controls take the template's point size.
    EXPECT_EQ(edit->font().pointSize(), 8);
}

TEST(DialogUnitsTest, FrameMarginsShiftTheClientAreaAndGrowTheWindow)
{
    testing_support::TempHome home;
    Built dialog(LogonTemplate());
    const QRect before = dialog.GetDlgItem(IDCANCEL)->geometry();
    const QSize client = dialog.size();
    // The margins are 4 left, 25 top, 6 right and 8 bottom.
    dialog.SetFrameMargins(QMargins(4, 25, 6, 8));
    // Controls move by the left and top margins only.
    EXPECT_EQ(dialog.GetDlgItem(IDCANCEL)->geometry(), before.translated(4, 25));
    // The window grows by left plus right (10) across and by top plus bottom (33) down.
    EXPECT_EQ(dialog.size(), client + QSize(10, 33));
    // ClientRect reports where the template's area now lies inside the larger window.
    EXPECT_EQ(dialog.ClientRect(), QRect(QPoint(4, 25), client));
    // Non-zero margins make the window frameless. Empty margins restore both the control positions
    // and the native frame.
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    dialog.SetFrameMargins(QMargins());
    EXPECT_EQ(dialog.GetDlgItem(IDCANCEL)->geometry(), before);
    EXPECT_FALSE(dialog.windowFlags() & Qt::FramelessWindowHint);
}

// One table row: the template's window class and style, and the Qt class name the built control
// must have.
struct ControlCase {
    const char* name;
    const char16_t* className;
    std::uint32_t style;
    const char* qtClass;
};

// Cases print as their names in test listings.
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name;
}

class ControlKindTest : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlKindTest, TemplateRowBecomesItsWidgetAndKeepsClassAndStyle)
{
    testing_support::TempHome home;
    const ControlCase& c = GetParam();
    // A dialog with no controls, to which the single row under test is added.
    DialogTemplate t{7, u"kinds", kDialogStyle, u"MS Shell Dlg", 8, 100, 50, {}};
    t.controls.push_back({1234, c.className, u"129", c.style, 5, 6, 40, 12});
    Built dialog(t);
    QWidget* control = dialog.GetDlgItem(1234);
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), c.qtClass);
    // The control id is kept both in the object name, as ctrl followed by the id, and in the
    // ctrlId property. The template's class and style are kept as properties too.
    EXPECT_EQ(control->objectName(), QStringLiteral("ctrl1234"));
    EXPECT_EQ(control->property("ctrlId").toInt(), 1234);
    EXPECT_EQ(control->property("winClass").toString(), QString::fromStdU16String(c.className));
    EXPECT_EQ(control->property("winStyle").toUInt(), c.style);
    // In every row, the widget starts disabled exactly when its style carries WS_DISABLED.
    EXPECT_EQ(control->isEnabled(), !(c.style & WS_DISABLED));
}

// The button class splits by style into push buttons (plain or default), check boxes, radio
// buttons and group boxes. Statics become labels whether they hold text or an icon. The tree class
// becomes the suite's own tree control.
INSTANTIATE_TEST_SUITE_P(Table, ControlKindTest,
                         testing::Values(ControlCase{"push", kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, "QPushButton"},
                                         ControlCase{"defaultPush", kButtonClass, BS_DEFPUSHBUTTON, "QPushButton"},
                                         ControlCase{"disabledPush", kButtonClass, BS_PUSHBUTTON | WS_DISABLED,
                                                     "QPushButton"},
                                         ControlCase{"checkBox", kButtonClass, BS_CHECKBOX, "QCheckBox"},
                                         ControlCase{"autoCheckBox", kButtonClass, BS_AUTOCHECKBOX, "QCheckBox"},
                                         ControlCase{"radio", kButtonClass, BS_AUTORADIOBUTTON, "QRadioButton"},
                                         ControlCase{"groupBox", kButtonClass, BS_GROUPBOX, "QGroupBox"},
                                         ControlCase{"edit", kEditClass, ES_AUTOHSCROLL, "QLineEdit"},
                                         ControlCase{"static", kStaticClass, SS_LEFT, "QLabel"},
                                         ControlCase{"icon", kStaticClass, SS_ICON, "QLabel"},
                                         ControlCase{"tree", kTreeClass, TVS_HASLINES, "ui::CTreeCtrl"}),
                         [](const testing::TestParamInfo<ControlCase>& row) { return std::string(row.param.name); });

TEST(ControlKindTest, StylesReachTheWidgets)
{
    testing_support::TempHome home;
    Built logon(LogonTemplate());
    // The default push style in the logon template makes OK the default button; Cancel stays
    // non-default.
    EXPECT_TRUE(logon.GetDlgItemAs<QPushButton>(IDOK)->isDefault());
    EXPECT_FALSE(logon.GetDlgItemAs<QPushButton>(IDCANCEL)->isDefault());
    EXPECT_EQ(logon.GetDlgItemAs<QLineEdit>(1000)->echoMode(), QLineEdit::Password);
    // The icon static shows icon resource 129 (the red test picture) at 32 x 32.
    QLabel* icon = nullptr;
    // The icon label is found by style rather than id; if several labels carry SS_ICON, the last
    // one wins.
    for (QLabel* label : logon.findChildren<QLabel*>())
        if (label->property("winStyle").toUInt() == SS_ICON)
            icon = label;
    ASSERT_NE(icon, nullptr);
    const QImage picture = icon->pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(32, 32));
    EXPECT_EQ(picture.pixelColor(16, 16), QColor(200, 30, 30));

    Built editor(EditorTemplate());
    EXPECT_EQ(editor.GetDlgItemAs<QLineEdit>(1002)->echoMode(), QLineEdit::Normal);
    // The tree is built with its header hidden.
    EXPECT_TRUE(editor.GetDlgItemAs<QTreeWidget>(1000)->isHeaderHidden());
    // The group box lies below the edits it frames although it comes first.
    const QObjectList& children = editor.children();
    const auto indexOf = [&](QObject* o) { return children.indexOf(o); };
    // Qt paints later siblings over earlier ones, so the group box sitting earlier in the child
    // list keeps it from covering the edits it frames.
    EXPECT_LT(indexOf(editor.findChild<QGroupBox*>()), indexOf(editor.GetDlgItem(1001)));
    // A non-zero password character switches the edit to password echo, and zero switches it back.
    editor.SetPasswordChar(1002, u'*');
    EXPECT_EQ(editor.GetDlgItemAs<QLineEdit>(1002)->echoMode(), QLineEdit::Password);
    editor.SetPasswordChar(1002, 0);
    EXPECT_EQ(editor.GetDlgItemAs<QLineEdit>(1002)->echoMode(), QLineEdit::Normal);
}

TEST(GrabTest, TheLogonDialogRendersItsControlsWhereTheTemplatePutsThem)
{
    testing_support::TempHome home;
    Built dialog(LogonTemplate());
    dialog.show();
    // Grabs the shown dialog. When the grab folder variable is set, the image is also saved there
    // for inspection.
    const QImage image = dialog.grab().toImage();
    if (const QByteArray folder = qgetenv("ORVANTA_UI_GRAB_DIR"); !folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/logon.png"));
    const DialogUnits& units = dialog.Units();
    // The image is larger than the widget by the device pixel ratio on scaled screens.
    EXPECT_EQ(image.size(), dialog.size() * image.devicePixelRatio());
    // The icon static at 15,15 shows the red test icon; the edit's face is lighter than the window around it.
    EXPECT_EQ(image.pixelColor(units.X(15) + 16, units.Y(15) + 16), QColor(200, 30, 30));
    const QRect edit = dialog.GetDlgItem(1000)->geometry();
    // Compares the edit's centre with a pixel three to the left of its left edge, which lies
    // outside the edit.
    EXPECT_GT(image.pixelColor(edit.center()).lightness(),
              image.pixelColor(edit.left() - 3, edit.center().y()).lightness());
}

} // namespace
