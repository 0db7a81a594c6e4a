// Skinned push buttons: which buttons are skinned, the frame they show, their shape and their input.
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "skin/ApplySkin.h"
#include "skin/CMyBitmap.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinWin.h"
#include "tests/skin/ThemeFixture.h"
#include "ui/CDialog.h"

namespace {

using namespace skin_test;
using namespace ui;

TEST(ButtonFrameTest, ChosenFromStateInOrder)
{
    // Precedence: disabled beats everything, pressed counts only while the pointer is over the
    // button, and focus alone shows the over frame.
    struct Case {
        const char* name;
        bool enabled, over, pressed, focused;
        int frame;
    } cases[] = {
        {"disabled wins", false, true, true, true, CSkinButton::kDisabled},
        {"over and pressed", true, true, true, false, CSkinButton::kPressed},
        {"over", true, true, false, false, CSkinButton::kOver},
        {"focus without the pointer", true, false, false, true, CSkinButton::kOver},
        {"pressed but pointer gone, focused", true, false, true, true, CSkinButton::kOver},
        {"nothing", true, false, false, false, CSkinButton::kNormal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSkinButton::ChooseFrame(c.enabled, c.over, c.pressed, c.focused), c.frame) << c.name;
}

// One button of each style, so the skinning rule can be checked style by style. 1006 is a push
// button but has BS_ICON, and 1008 is a push button but disabled.
DialogTemplate ButtonKinds()
{
    return {102,
            u"Kinds",
            kDialogStyle,
            u"MS Shell Dlg",
            8,
            200,
            160,
            {{IDOK, kButtonClass, u"OK", BS_DEFPUSHBUTTON, 10, 10, 50, 16},
             {IDCANCEL, kButtonClass, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 10, 30, 50, 16},
             {1003, kButtonClass, u"Check", BS_AUTOCHECKBOX, 10, 50, 50, 12},
             {1004, kButtonClass, u"Box", BS_CHECKBOX, 10, 65, 50, 12},
             {1005, kButtonClass, u"Radio", BS_AUTORADIOBUTTON, 10, 80, 50, 12},
             {1006, kButtonClass, u"Icon", BS_PUSHBUTTON | BS_ICON, 10, 95, 50, 16},
             {1007, kButtonClass, u"Group", BS_GROUPBOX, 100, 10, 90, 100},
             {1008, kButtonClass, u"Disabled", BS_PUSHBUTTON | WS_DISABLED, 10, 115, 50, 16}}};
}

class Dialog : public CDialog {
public:
    explicit Dialog(const DialogTemplate& t) : CDialog(t)
    {
        // Controls are created before the click handlers are bound. Each handler appends its id to
        // `clicks`, so tests can see which clicks reached the dialog and in what order.
        Create(nullptr);
        for (int id : {IDOK, IDCANCEL, 1006, 1008})
            OnClicked(id, [this, id] { clicks.push_back(id); });
    }
    std::vector<int> clicks;
};

class ButtonTest : public ::testing::Test {
protected:
    // Each test starts from a complete theme. Tests that need a different theme overwrite parts of
    // it before Apply.
    void SetUp() override { theme.WriteFull(); }
    void Apply(const DialogTemplate& t)
    {
        dialog = std::make_unique<Dialog>(t);
        ApplySkin(*dialog, theme.ThemePath(), skinWin, bitmap);
        dialog->show();
        // Waiting for exposure ensures the button geometry and masks checked afterwards are those
        // of a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    CSkinButton* Skin(int id) const
    {
        QWidget* control = dialog->GetDlgItem(id);
        // The skin is a direct child CSkinButton of the control. The result is nullptr when the id
        // has no control or the control was not skinned.
        return control ? control->findChild<CSkinButton*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    }
    QPushButton* Button(int id) const { return dialog->GetDlgItemAs<QPushButton>(id); }

    testing_support::TempHome home;
    ThemeFolder theme{home.Root() + "/theme"};
    CSkinWin skinWin;
    CMyBitmap bitmap;
    // Declared last, so the dialog is destroyed before the skin objects and the theme folder it
    // was skinned from.
    std::unique_ptr<Dialog> dialog;
};

TEST_F(ButtonTest, OnlyPushAndDefaultPushButtonsAreSkinned)
{
    Apply(ButtonKinds());
    const std::pair<int, bool> cases[] = {{IDOK, true},  {IDCANCEL, true}, {1003, false}, {1004, false},
                                          {1005, false}, {1006, false},    {1007, false}, {1008, true}};
    for (const auto& [id, skinned] : cases)
        EXPECT_EQ(Skin(id) != nullptr, skinned) << "control " << id;

    // Applying again skins nothing twice.
    ApplySkin(*dialog, theme.ThemePath(), skinWin, bitmap);
    // Exactly one skin child after the second ApplySkin.
    EXPECT_EQ(dialog->GetDlgItem(IDOK)->findChildren<CSkinButton*>().size(), 1);
}

TEST_F(ButtonTest, MagentaCornersAreCutFromTheShape)
{
    QImage cornered = Frames(5, {20, 20}, {Qt::white});
    for (int frame = 0; frame < 5; ++frame) {
        // Each frame's top-left pixel is exact magenta, while its bottom-right pixel is off by one
        // in blue.
        cornered.setPixelColor(frame * 20, 0, kMagenta);
        cornered.setPixelColor(frame * 20 + 19, 19, QColor(255, 0, 254)); // not exactly magenta: kept
    }
    theme.Image("button.bmp", cornered);
    Apply(ButtonKinds());
    const QPushButton* ok = Button(IDOK);
    const QRegion shape = ok->mask();
    // Only exact magenta is cut from the shape, so the top-left corner is gone while the
    // bottom-right corner and the centre remain.
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_TRUE(shape.contains(QPoint(ok->width() - 1, ok->height() - 1)));
    EXPECT_TRUE(shape.contains(ok->rect().center()));
}

TEST_F(ButtonTest, ClickSendsTheIdToTheDialog)
{
    Apply(ButtonKinds());
    QPushButton* cancel = Button(IDCANCEL);
    QTest::mouseMove(cancel, cancel->rect().center());
    // Hovering alone gives the over frame, and pressing then switches it to the pressed frame.
    EXPECT_TRUE(Skin(IDCANCEL)->IsOver());
    EXPECT_EQ(Skin(IDCANCEL)->CurrentFrame(), CSkinButton::kOver);
    QTest::mousePress(cancel, Qt::LeftButton, {}, cancel->rect().center());
    EXPECT_EQ(Skin(IDCANCEL)->CurrentFrame(), CSkinButton::kPressed);
    EXPECT_TRUE(cancel->hasFocus()) << "a press takes the focus";
    QTest::mouseRelease(cancel, Qt::LeftButton, {}, cancel->rect().center());
    EXPECT_EQ(dialog->clicks, std::vector<int>{IDCANCEL});
    // After the release, neither hover nor press remains set, even though the pointer never left
    // the button.
    EXPECT_FALSE(Skin(IDCANCEL)->IsOver());
    EXPECT_FALSE(Skin(IDCANCEL)->IsPressed());
}

TEST_F(ButtonTest, ReleasedOutsideSendsNothing)
{
    Apply(ButtonKinds());
    QPushButton* ok = Button(IDOK);
    QTest::mousePress(ok, Qt::LeftButton, {}, ok->rect().center());
    // The pointer leaves the button before the release, so no click is sent.
    QTest::mouseMove(ok, QPoint(ok->width() + 20, ok->height() + 20));
    QTest::mouseRelease(ok, Qt::LeftButton, {}, QPoint(ok->width() + 20, ok->height() + 20));
    EXPECT_TRUE(dialog->clicks.empty());
}

TEST_F(ButtonTest, SpaceKeyClicksAndDisabledButtonsIgnoreInput)
{
    Apply(ButtonKinds());
    QPushButton* ok = Button(IDOK);
    ok->setFocus();
    QTest::keyPress(ok, Qt::Key_Space);
    // The key press shows the button as pressed, and the key release delivers the click.
    EXPECT_TRUE(Skin(IDOK)->IsPressed());
    QTest::keyRelease(ok, Qt::Key_Space);
    EXPECT_EQ(dialog->clicks, std::vector<int>{IDOK});

    QPushButton* disabled = Button(1008);
    EXPECT_EQ(Skin(1008)->CurrentFrame(), CSkinButton::kDisabled);
    QTest::mouseClick(disabled, Qt::LeftButton, {}, disabled->rect().center());
    // A click on the disabled button adds nothing. Enabling the button brings back the normal
    // frame.
    EXPECT_EQ(dialog->clicks, std::vector<int>{IDOK});
    dialog->EnableDlgItem(1008, true);
    EXPECT_EQ(Skin(1008)->CurrentFrame(), CSkinButton::kNormal);
}

TEST_F(ButtonTest, WithoutTheButtonPictureButtonsKeepTheStandardBehaviour)
{
    // The theme keeps only its frame section, so there is no button picture: the buttons get no
    // mask but still deliver clicks.
    theme.Ini(ThemeFolder::FrameSection());
    Apply(ButtonKinds());
    QPushButton* cancel = Button(IDCANCEL);
    EXPECT_TRUE(cancel->mask().isEmpty());
    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    EXPECT_EQ(dialog->clicks, std::vector<int>{IDCANCEL});
}

} // namespace
