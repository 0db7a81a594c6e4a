#include "options/CUserDataDlg.h"

#include "core/DatabaseError.h"
#include "core/EnsureLoggedOn.h"
#include "core/VaultBackup.h"
#include "options/FavoritesRoot.h"
#include "platform/MessageService.h"
#include "ui/CFileDialog.h"

using namespace ui;

namespace {
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

void ShowResult(CUserDataDlg& page, VaultBackup::Direction direction, const VaultBackup::Result& result)
{
    const VaultBackup::Message message = VaultBackup::Describe(direction, result);
    // The success messages carry the exclamation icon too; what went wrong says so in its text.
    platform::ShowMessage(static_cast<QWidget*>(&page), message.text, u"Orvanta", platform::MsgIcon::Warning);
}
} // namespace

const DialogTemplate& CUserDataDlg::DialogTemplate129()
{
    static const DialogTemplate dialog{
        CUserDataDlg::IDD,
        u"",
        kPageStyle,
        u"MS Shell Dlg",
        8,
        240,
        180,
        {
            {IDC_STATIC, kButtonClass, u"Import and Export", kChild | BS_GROUPBOX, 7, 14, 225, 128},
            {IDC_STATIC, kStaticClass,
             u"The Orvanta can import and export data ,it makes convenient for  sharing their SSO data in all "
             u"computers.",
             kChild | SS_LEFT, 19, 31, 205, 30},
            {IDC_IMPORT, kButtonClass, u"Import from...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 21, 62, 136, 17},
            {IDC_EXPORT, kButtonClass, u"Export to...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 21, 96, 136, 17},
        },
    };
    return dialog;
}

CUserDataDlg::CUserDataDlg(QWidget* parent) : CSAPrefsSubDlg(DialogTemplate129(), parent)
{
    OnClicked(IDC_IMPORT, [this] { OnImport(); });
    OnClicked(IDC_EXPORT, [this] { OnExport(); });
}

CUserDataDlg::~CUserDataDlg()
{
    table_.Close();
}

bool CUserDataDlg::ChooseFile(bool open, std::u16string& path)
{
    CFileDialog chooser(open, u"ORVA", u"*.orva", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_LONGNAMES,
                        kChooserFilter, this);
    chooser.SetTitle(kChooserTitle);
    if (chooser.DoModal() != IDOK)
        return false;
    path = chooser.GetPathName();
    return !path.empty();
}

void CUserDataDlg::OnExport()
{
    Run(VaultBackup::Direction::Export);
}

void CUserDataDlg::OnImport()
{
    Run(VaultBackup::Direction::Import);
}

void CUserDataDlg::Run(VaultBackup::Direction direction)
{
    const bool exporting = direction == VaultBackup::Direction::Export;
    VaultBackup::Result result;
    try {
        // The logon check reads the vault too: a locked or broken vault stops here with its text.
        if (!EnsureLoggedOn(static_cast<QWidget*>(this), kOptionsLogonCaption))
            return;
        std::u16string path;
        if (!ChooseFile(!exporting, path))
            return;
        result = exporting ? VaultBackup::Export(table_, path, FavoritesRoot())
                           : VaultBackup::Import(table_, path, FavoritesRoot());
    } catch (const sqlite3x::database_error& error) {
        result.outcome = VaultBackup::Outcome::DatabaseError;
        result.databaseError = error.what();
    }
    ShowResult(*this, direction, result);
}
