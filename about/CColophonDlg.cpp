/*
 * Builds the about window from one dialog template and then restyles its controls. The template is
 * built once on first use and shared by every instance. The skinned base dialog receives it with a
 * theme path. OnInitDialog runs after the base's own setup to centre the picture, enlarge and
 * colour the product name and wrap the summary.
 */
#include "about/CColophonDlg.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <utility>

#include "OrvantaVersion.h"
#include "skin/ApplySkin.h"
#include "ui/Resources.h"

namespace {

using namespace ui;
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
// Adjacent literals join at compile time, so ORVANTA_VERSION must be a string literal; VersionText
// returns this same text.
constexpr const char16_t* kVersionText = u"Version " ORVANTA_VERSION;

const DialogTemplate& ColophonTemplate()
{
    static const DialogTemplate dialog{
        CColophonDlg::IDD,
        u"About Orvanta",
        kMainDialogStyle | DS_CENTER,
        u"MS Shell Dlg",
        8,
        216,
        92,
        {
            {CColophonDlg::IDC_PICTURE, kStaticClass, u"130", kChild | SS_BITMAP, 8, 8, 64, 76},
            {CColophonDlg::IDC_PRODUCT, kStaticClass, u"Orvanta", kChild | SS_LEFT, 80, 12, 128, 18},
            {CColophonDlg::IDC_VERSION, kStaticClass, kVersionText, kChild | SS_LEFT, 80, 32, 128, 9},
            {CColophonDlg::IDC_SUMMARY, kStaticClass, u"A vault for the passwords of your web logins.",
             kChild | SS_LEFT, 80, 46, 128, 18},
            {IDOK, kButtonClass, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 158, 70, 50, 14},
        },
    };
    return dialog;
}

} // namespace

CColophonDlg::CColophonDlg(QWidget* parent) : CColophonDlg(RelativeThemePath(), parent) {}

CColophonDlg::CColophonDlg(std::u16string themePath, QWidget* parent)
    : CSkinnedDialog(ColophonTemplate(), std::move(themePath), parent)
{
    setWindowIcon(ui::LoadIconResource(128));
}

std::u16string CColophonDlg::VersionText()
{
    return kVersionText;
}

bool CColophonDlg::OnInitDialog()
{
    // The base runs first so the controls exist; each lookup is checked, so a missing control is
    // skipped.
    CSkinnedDialog::OnInitDialog();
    if (auto* picture = qobject_cast<QLabel*>(GetDlgItem(IDC_PICTURE)))
        picture->setAlignment(Qt::AlignCenter);
    if (auto* product = GetDlgItem(IDC_PRODUCT)) {
        QFont font = product->font();
        // For example, an 8-point font becomes 14.4 points.
        font.setPointSizeF(font.pointSizeF() * 1.8);
        font.setBold(true);
        product->setFont(font);
        QPalette palette = product->palette();
        palette.setColor(QPalette::WindowText, QColor(0x1E, 0x3A, 0x5F));
        product->setPalette(palette);
    }
    if (auto* summary = qobject_cast<QLabel*>(GetDlgItem(IDC_SUMMARY)))
        summary->setWordWrap(true);
    return true;
}
