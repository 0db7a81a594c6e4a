#include "keysetup/CKeysmithDlg.h"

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

const DialogTemplate& CKeysmithDlg::DialogTemplate102()
{
    static const DialogTemplate dialog{
        CKeysmithDlg::IDD,
        u"                Orvanta Create Master key",
        kDialogStyle,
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
    masterKey_.reserve(kSecretCapacity);
    confirm_.reserve(kSecretCapacity);
    OnClicked(IDOK, [this] { OnOK(); });
    OnChanged(IDC_MASTERKEY, [this] { OnChangeKey(); });
    OnChanged(IDC_CONFIRM, [this] { OnChangeKey(); });
    OnClicked(IDCANCEL, [this] { OnCancel(); });
}

CKeysmithDlg::~CKeysmithDlg()
{
    WipeKeys();
}

bool CKeysmithDlg::OnInitDialog()
{
    icon_ = LoadIconResource(129);
    SetIcon(icon_);
    CSkinnedDialog::OnInitDialog();
    store_.Open();
    EnableDlgItem(IDOK, false);
    return true;
}

void CKeysmithDlg::DoDataExchange(CDataExchange& dx)
{
    CSkinnedDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_MASTERKEY, masterKey_);
    DDX_Text(dx, IDC_CONFIRM, confirm_);
}

void CKeysmithDlg::OnChangeKey()
{
    UpdateData(true);
    EnableDlgItem(IDOK, !masterKey_.empty() && masterKey_ == confirm_);
}

void CKeysmithDlg::OnOK()
{
    if (store_.HasMasterKey()) {
        platform::ShowMessage(static_cast<QWidget*>(this), u"MasterKey had been initilized ,you needn't run it again",
                              u"Orvanta Information", platform::MsgIcon::Information);
        return;
    }
    const bool stored = store_.CreateMasterKey(masterKey_);
    WipeKeys();
    // Exit code 0 tells the logon tool a key now exists; when the cipher steps stored nothing, it must not.
    EndDialog(stored ? IDOK : IDCANCEL);
}

void CKeysmithDlg::OnCancel()
{
    WipeKeys();
    CSkinnedDialog::OnCancel();
}

void CKeysmithDlg::WipeKeys()
{
    WipeDlgItem(IDC_MASTERKEY);
    WipeDlgItem(IDC_CONFIRM);
    SecureWipe(masterKey_);
    SecureWipe(confirm_);
}
