/*
 * Builds the about box of the editor from a static dialog template: an icon, the version line, a
 * purpose line and an OK button. The constructor passes that template to CDialog.
 */
#include "editor/CAboutDlg.h"

#include "OrvantaVersion.h"

using namespace ui;

namespace {
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
} // namespace

const DialogTemplate& CAboutDlg::DialogTemplate100()
{
    // Built on the first call and shared by every CAboutDlg. The version text is joined to its
    // literal at compile time.
    static const DialogTemplate dialog{
        CAboutDlg::IDD,
        u"About Ledger",
        kModalDialogStyle,
        u"MS Shell Dlg",
        8,
        235,
        55,
        {
            {IDC_STATIC, kStaticClass, u"128", kChild | SS_ICON, 11, 17, 20, 20},
            {IDC_STATIC, kStaticClass, u"Ledger Version " ORVANTA_VERSION_SHORT, kChild | SS_LEFT, 40, 10, 119, 8},
            {IDC_STATIC, kStaticClass, u"The stored sites of your Orvanta vault", kChild | SS_LEFT, 40, 25, 130, 8},
            {IDOK, kButtonClass, u"OK", kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 178, 7, 50, 16},
        },
    };
    return dialog;
}

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(DialogTemplate100(), parent) {}
