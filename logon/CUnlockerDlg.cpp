#include "logon/CUnlockerDlg.h"

#include "core/MasterKeyStore.h"
#include "core/VaultPaths.h"
#include "platform/MessageService.h"
#include "platform/Secure.h"
#include "skin/ApplySkin.h"
#include "ui/Resources.h"
#include "ui/SecretEdit.h"

using namespace ui;

namespace {
constexpr std::uint32_t kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
} // namespace

const DialogTemplate& CUnlockerDlg::DialogTemplate102()
{
    static const DialogTemplate dialog{
        CUnlockerDlg::IDD,
        u"                     Orvanta Logon",
        kDialogStyle,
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
    masterKey_.reserve(kSecretCapacity);
    OnClicked(IDOK, [this] { OnOK(); });
    OnClicked(IDCANCEL, [this] { OnCancel(); });
}

CUnlockerDlg::~CUnlockerDlg()
{
    ClearField();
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
    DDX_Text(dx, IDC_MASTERKEY, masterKey_);
}

void CUnlockerDlg::OnOK()
{
    UpdateData(true);
    ScopedWipe wipe(masterKey_);
    MasterKeyStore store;
    store.Open();
    const auto result = store.TryUnlock(masterKey_);
    if (result == MasterKeyStore::UnlockResult::LoggedOn) {
        store.Close();
        ClearField();
        EndDialog(IDOK);
        return;
    }
    // A right key that cannot be published is not the user's mistake: say what is wrong instead.
    platform::ShowMessage(static_cast<QWidget*>(this),
                          result == MasterKeyStore::UnlockResult::SessionUnavailable ? kSessionUnavailable : kKeyError,
                          u"Orvanta Information", platform::MsgIcon::Error);
    store.Close();
}

void CUnlockerDlg::OnCancel()
{
    ClearField();
    CSkinnedDialog::OnCancel();
}

void CUnlockerDlg::ClearField()
{
    WipeDlgItem(IDC_MASTERKEY);
    SecureWipe(masterKey_);
}
