/*
 * Asks either to save a submitted login as a new site or to update a stored site's password.
 * Whichever constructor is used picks the template and sets saving_, and every later step checks
 * it, because the name, user name, address and Never controls exist only in the save template.
 * OnInitDialog fills the texts, EnableSave keeps Save in step with the name, DoDataExchange reads
 * the name into name_, and showEvent brings the window forward.
 */
#include "browserhost/CSaveLoginDlg.h"

#include <QShowEvent>

#include "core/StorableText.h"
#include "skin/ApplySkin.h"
#include "ui/Resources.h"

using namespace ui;

namespace {

constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
// Edits for shown texts: read-only but still reachable by Tab, so the user name and address can be
// selected without being changed.
constexpr std::uint32_t kShownText = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;

} // namespace

const DialogTemplate& CSaveLoginDlg::SaveTemplate()
{
    // Built once, on the first call; every dialog of this kind shares the returned reference.
    static const DialogTemplate dialog{
        IDD_SAVE,
        u"Orvanta",
        kModalDialogStyle,
        u"MS Shell Dlg",
        8,
        262,
        104,
        {
            {IDC_STATIC, kStaticClass, u"129", kChild | SS_ICON, 10, 8, 21, 20},
            {IDC_QUESTION, kStaticClass, u"", kChild | SS_LEFT, 38, 12, 214, 10},
            {IDC_STATIC, kStaticClass, u"Name:", kChild | SS_LEFT, 38, 32, 44, 10},
            {IDC_NAME, kEditClass, u"", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 86, 30, 166, 13},
            {IDC_STATIC, kStaticClass, u"User name:", kChild | SS_LEFT, 38, 49, 44, 10},
            {IDC_USERNAME, kEditClass, u"", kShownText, 86, 47, 166, 13},
            {IDC_STATIC, kStaticClass, u"Address:", kChild | SS_LEFT, 38, 66, 44, 10},
            {IDC_ADDRESS, kEditClass, u"", kShownText, 86, 64, 166, 13},
            {IDOK, kButtonClass, u"&Save", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 38, 84, 50, 16},
            {IDC_NEVER, kButtonClass, u"&Never for this site", kChild | WS_TABSTOP | BS_PUSHBUTTON, 92, 84, 106, 16},
            {IDCANCEL, kButtonClass, u"Not now", kChild | WS_TABSTOP | BS_PUSHBUTTON, 202, 84, 50, 16},
        },
    };
    return dialog;
}

const DialogTemplate& CSaveLoginDlg::UpdateTemplate()
{
    static const DialogTemplate dialog{
        IDD_UPDATE,
        u"Orvanta",
        kModalDialogStyle,
        u"MS Shell Dlg",
        8,
        262,
        58,
        {
            {IDC_STATIC, kStaticClass, u"129", kChild | SS_ICON, 10, 8, 21, 20},
            {IDC_QUESTION, kStaticClass, u"", kChild | SS_LEFT, 38, 12, 214, 10},
            {IDOK, kButtonClass, u"&Update", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 148, 36, 50, 16},
            {IDCANCEL, kButtonClass, u"Not now", kChild | WS_TABSTOP | BS_PUSHBUTTON, 202, 36, 50, 16},
        },
    };
    return dialog;
}

CSaveLoginDlg::CSaveLoginDlg(const std::u16string& host, const std::u16string& proposedName,
                             const std::u16string& userName, const std::u16string& address, QWidget* parent)
    : CSkinnedDialog(SaveTemplate(), RelativeThemePath(), parent), saving_(true),
      question_(u"Save the login for " + host + u" in Orvanta?"), name_(proposedName), userName_(userName),
      address_(address)
{
    OnClicked(IDC_NEVER, [this] { EndDialog(IDC_NEVER); });
    OnChanged(IDC_NAME, [this] { EnableSave(); });
}

// The update question has no name, user name or address controls, so those members stay empty and
// Name() returns empty text.
CSaveLoginDlg::CSaveLoginDlg(const std::u16string& siteName, QWidget* parent)
    : CSkinnedDialog(UpdateTemplate(), RelativeThemePath(), parent), saving_(false),
      question_(u"Update the password of " + siteName + u"?")
{
}

bool CSaveLoginDlg::OnInitDialog()
{
    icon_ = LoadIconResource(128);
    SetIcon(icon_);
    CSkinnedDialog::OnInitDialog();
    SetDlgItemText(IDC_QUESTION, question_);
    if (saving_) {
        SetDlgItemText(IDC_USERNAME, userName_);
        SetDlgItemText(IDC_ADDRESS, address_);
        GotoDlgCtrl(IDC_NAME);
        // Runs once here so that Save starts disabled when the proposed name fails IsSiteName.
        EnableSave();
    }
    // Over the browser that asked, whichever window has the focus.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Answers false after GotoDlgCtrl has moved the focus to the name, and true for the update
    // question, which sets no focus itself.
    return !saving_;
}

void CSaveLoginDlg::DoDataExchange(CDataExchange& dx)
{
    CSkinnedDialog::DoDataExchange(dx);
    if (saving_)
        DDX_Text(dx, IDC_NAME, name_);
}

void CSaveLoginDlg::EnableSave()
{
    const std::u16string name = GetDlgItemText(IDC_NAME);
    // Also called on every change of the name, so Save is enabled only while the text passes
    // IsSiteName.
    EnableDlgItem(IDOK, IsSiteName(name));
}

void CSaveLoginDlg::showEvent(QShowEvent* event)
{
    CSkinnedDialog::showEvent(event);
    raise();
    activateWindow();
}
