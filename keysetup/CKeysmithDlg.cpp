/*
 * Dialog that creates the master key: OK stays disabled until both secret fields hold the same
 * non-empty text, and then the store creates the key once. The dialog template is built once as a
 * function static. The constructor binds the button and change handlers by control id, and
 * OnInitDialog opens the store before any of them can run. Both fields are emptied on OK and on
 * Cancel, and EndDialog reports IDCANCEL when nothing was stored.
 */
#include "keysetup/CKeysmithDlg.h"

#include "core/VaultPaths.h"
#include "platform/MessageService.h"
#include "skin/ApplySkin.h"
#include "ui/Resources.h"
#include "ui/SecretEdit.h"

using namespace ui;

namespace {
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
} // namespace

const DialogTemplate& CKeysmithDlg::DialogTemplate102()
{
    static const DialogTemplate dialog{
        CKeysmithDlg::IDD,
        u"                Orvanta Create Master key",
        kMainDialogStyle,
        u"MS Shell Dlg",
        8,
        268,
        126,
        {
            {IDOK, kButtonClass, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 83, 97, 50, 16},
            {IDCANCEL, kButtonClass, u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 172, 97, 50, 16},
            {IDC_STATIC, kStaticClass,
             u"Note:first run Orvanta,you must set a master key,it's important to protect private information.",
             kChild | SS_LEFT, 16, 16, 208, 24},
            {IDC_STATIC, kStaticClass, u"Master Key:", kChild | SS_LEFT, 17, 50, 54, 12},
            {IDC_MASTERKEY, kEditClass, u"", kSecretEditStyle, 83, 48, 137, 16},
            {IDC_STATIC, kStaticClass, u"Confirm:", kChild | SS_LEFT, 20, 74, 55, 11},
            {IDC_CONFIRM, kEditClass, u"", kSecretEditStyle, 83, 71, 137, 16},
        },
    };
    return dialog;
}

CKeysmithDlg::CKeysmithDlg(QWidget* parent)
    : CSkinnedDialog(DialogTemplate102(), ThemePathUnder(VaultPaths::SetupFolder()), parent)
{
    OnClicked(IDOK, [this] { OnOK(); });
    OnChanged(IDC_MASTERKEY, [this] { OnChangeKey(); });
    OnChanged(IDC_CONFIRM, [this] { OnChangeKey(); });
    OnClicked(IDCANCEL, [this] { OnCancel(); });
}

bool CKeysmithDlg::OnInitDialog()
{
    icon_ = LoadIconResource(129);
    SetIcon(icon_);
    CSkinnedDialog::OnInitDialog();
    store_.Open();
    // OK starts disabled because both fields are empty and OnChangeKey only runs on edits.
    EnableDlgItem(IDOK, false);
    return true;
}

void CKeysmithDlg::DoDataExchange(CDataExchange& dx)
{
    CSkinnedDialog::DoDataExchange(dx);
    masterKey_.Exchange(dx);
    confirm_.Exchange(dx);
}

void CKeysmithDlg::OnChangeKey()
{
    const auto wipeKey = masterKey_.Read();
    const auto wipeConfirm = confirm_.Read();
    // Example: key "ab" with confirm "ab" enables OK, key "ab" with confirm "a" does not, and two
    // empty fields do not either, since an empty key is refused.
    EnableDlgItem(IDOK, !masterKey_.Text().empty() && masterKey_.Text() == confirm_.Text());
}

void CKeysmithDlg::OnOK()
{
    // A key that already exists is never overwritten, and the dialog stays open.
    if (store_.HasMasterKey()) {
        platform::ShowMessage(static_cast<QWidget*>(this), u"MasterKey had been initilized ,you needn't run it again",
                              u"Orvanta Information", platform::MsgIcon::Information);
        return;
    }
    bool stored = false;
    {
        // This guard is scoped to the create call alone, so it ends before ClearKeys empties the
        // fields.
        const auto wipe = masterKey_.Read();
        stored = store_.CreateMasterKey(masterKey_.Text());
    }
    ClearKeys();
    // Exit code 0 tells the logon tool a key now exists; when the cipher steps stored nothing, it must not.
    EndDialog(stored ? IDOK : IDCANCEL);
}

void CKeysmithDlg::OnCancel()
{
    // The typed keys are cleared before closing, as they are on OK.
    ClearKeys();
    CSkinnedDialog::OnCancel();
}

void CKeysmithDlg::ClearKeys()
{
    masterKey_.Clear();
    confirm_.Clear();
}
