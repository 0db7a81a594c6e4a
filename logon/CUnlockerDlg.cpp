#include "logon/CUnlockerDlg.h"

#include "core/MasterKeyStore.h"
#include "core/VaultPaths.h"
#include "platform/MessageService.h"
#include "skin/ApplySkin.h"
#include "ui/Resources.h"
#include "ui/SecretEdit.h"

using namespace ui;

namespace {
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
} // namespace

const DialogTemplate& CUnlockerDlg::DialogTemplate102()
{
    static const DialogTemplate dialog{
        CUnlockerDlg::IDD,
        u"                     Orvanta Logon",
        kMainDialogStyle,
        u"MS Shell Dlg",
        8,
        274,
        58,
        {
            {IDOK, kButtonClass, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 210, 9, 50, 16},
            {IDCANCEL, kButtonClass, u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 210, 28, 50, 16},
            {IDC_STATIC, kStaticClass, u"please first input your master key.", kChild | SS_LEFT, 46, 14, 121, 10},
            {IDC_STATIC, kStaticClass, u"129", kChild | SS_ICON, 15, 15, 21, 20},
            {IDC_STATIC, kStaticClass, u"Master Key:", kChild | SS_LEFT, 46, 34, 44, 10},
            {IDC_MASTERKEY, kEditClass, u"", kSecretEditStyle, 94, 30, 111, 14},
        },
    };
    return dialog;
}

CUnlockerDlg::CUnlockerDlg(QWidget* parent)
    : CSkinnedDialog(DialogTemplate102(), ThemePathUnder(VaultPaths::SetupFolder()), parent)
{
    OnClicked(IDOK, [this] { OnOK(); });
    OnClicked(IDCANCEL, [this] { OnCancel(); });
}

bool CUnlockerDlg::OnInitDialog()
{
    icon_ = LoadIconResource(128);
    SetIcon(icon_);
    CSkinnedDialog::OnInitDialog();
    return true;
}

void CUnlockerDlg::DoDataExchange(CDataExchange& dx)
{
    CSkinnedDialog::DoDataExchange(dx);
    masterKey_.Exchange(dx);
}

void CUnlockerDlg::OnOK()
{
    const auto wipe = masterKey_.Read();
    MasterKeyStore store;
    store.Open();
    const auto result = store.TryUnlock(masterKey_.Text());
    if (result == MasterKeyStore::UnlockResult::LoggedOn) {
        store.Close();
        masterKey_.Clear();
        EndDialog(IDOK);
        return;
    }
    // A wrong key leaves the window at once, and the user types the next try where it was. A right key that
    // found no agent stays for another press of OK once the agent runs.
    if (result != MasterKeyStore::UnlockResult::SessionUnavailable)
        masterKey_.Clear();
    GotoDlgCtrl(IDC_MASTERKEY);
    // A right key that cannot be published is not the user's mistake: say what is wrong instead.
    platform::ShowMessage(static_cast<QWidget*>(this),
                          result == MasterKeyStore::UnlockResult::SessionUnavailable ? kSessionUnavailable : kKeyError,
                          u"Orvanta Information", platform::MsgIcon::Error);
    store.Close();
}

void CUnlockerDlg::OnCancel()
{
    masterKey_.Clear();
    CSkinnedDialog::OnCancel();
}
