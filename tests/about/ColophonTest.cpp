// The about window: picture, name and version, and it ends when closed.
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

#include "about/CColophonDlg.h"
#include "tests/helpers/TempHome.h"
#include "ui/DialogTemplate.h"

namespace {

QString LabelText(const CColophonDlg& dialog, int id)
{
    const auto* label = qobject_cast<const QLabel*>(dialog.GetDlgItem(id));
    return label ? label->text() : QString();
}

// Concatenating u"" with the macro's narrow literal makes the whole path a UTF-16 literal, so it
// initialises the u16string directly.
const std::u16string kSourceTheme = u"" ORVANTA_SOURCE_DIR "/skin/normalstyle/theme.ini";

TEST(ColophonTest, ShowsTheProductPictureNameAndVersionInTheSuitesSkin)
{
    testing_support::TempHome home;
    CColophonDlg dialog(kSourceTheme, nullptr);
    QPixmap picture;
    QString product, version;
    bool visible = false;
    // A zero-delay timer on the dialog fires only once DoModal's loop is running, so visibility
    // and labels are read while the window is shown; SendClicked then ends the loop with IDOK.
    QTimer::singleShot(0, &dialog, [&] {
        visible = dialog.isVisible();
        if (const auto* label = qobject_cast<const QLabel*>(dialog.GetDlgItem(CColophonDlg::IDC_PICTURE)))
            picture = label->pixmap();
        product = LabelText(dialog, CColophonDlg::IDC_PRODUCT);
        version = LabelText(dialog, CColophonDlg::IDC_VERSION);
        // The grabbed picture is written into the test's temporary home.
        dialog.grab().save(QString::fromStdString(home.Root() + "/colophon.png"));
        dialog.SendClicked(ui::IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_TRUE(visible);
    EXPECT_EQ(picture.size(), QSize(96, 96));
    EXPECT_EQ(product, "Orvanta");
    EXPECT_EQ(version, "Version 1.0.0");
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_TRUE(dialog.IsSkinned());
}

TEST(ColophonTest, ClosingTheWindowEndsIt)
{
    testing_support::TempHome home;
    CColophonDlg dialog(kSourceTheme, nullptr);
    // Closing the window, rather than clicking a button, makes DoModal return IDCANCEL.
    QTimer::singleShot(0, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
