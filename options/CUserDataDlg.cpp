/*
 * Runs the User Data page's import and export. Both buttons lead to Run, which checks the logon
 * and asks for a file, then hands the path to Import or Export. Each of these tries another
 * manager's format first and otherwise uses the backup file. Every outcome, failures included,
 * ends in one message box. table_ is shared by all runs and closed only when the page is
 * destroyed.
 */
#include "options/CUserDataDlg.h"

#include "core/DatabaseError.h"
#include "core/EnsureLoggedOn.h"
#include "core/Favorite.h"
#include "core/ForeignExport.h"
#include "core/ForeignImport.h"
#include "core/VaultBackup.h"
#include "platform/MessageService.h"
#include "ui/CFileDialog.h"

using namespace ui;

namespace {
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

void ShowMessage(CUserDataDlg& page, const VaultBackup::Message& message)
{
    // The success messages carry the exclamation icon too; what went wrong says so in its text.
    platform::ShowMessage(static_cast<QWidget*>(&page), message.text, u"Orvanta", platform::MsgIcon::Warning);
}

void ShowResult(CUserDataDlg& page, VaultBackup::Direction direction, const VaultBackup::Result& result)
{
    ShowMessage(page, VaultBackup::Describe(direction, result));
}

// The other manager's format an export path names by its extension; None for the backup file.
ForeignFormat ExportFormat(const std::u16string& path)
{
    // Only the part after the last dot counts, ASCII-lowercased: "Keys.CSV" gives csv, and a name
    // without a dot gives an empty extension and so None.
    const auto dot = path.rfind(u'.');
    std::u16string extension = dot == std::u16string::npos ? std::u16string() : path.substr(dot + 1);
    for (auto& c : extension)
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    if (extension == u"csv")
        return ForeignFormat::ChromiumCsv;
    if (extension == u"xml")
        return ForeignFormat::KeePassXml;
    return ForeignFormat::None;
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
    // Import opens an existing file and export saves one, so Run passes !exporting as open; the
    // filter follows the same choice.
    CFileDialog chooser(open, u"ORVA", u"*.orva", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_LONGNAMES,
                        open ? kImportFilter : kExportFilter, this);
    chooser.SetTitle(kChooserTitle);
    // A cancelled chooser and an empty path both count as no choice, and Run then stops without a
    // message.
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
    std::u16string path;
    // Only the logon check and the chooser sit inside this try; a database error from either is
    // turned into a DatabaseError result and shown in the same words as a failed backup run.
    try {
        // The logon check reads the vault too: a locked or broken vault stops here with its text.
        if (!EnsureLoggedOn(static_cast<QWidget*>(this), kOptionsLogonCaption))
            return;
        if (!ChooseFile(!exporting, path))
            return;
    } catch (const sqlite3x::database_error& error) {
        VaultBackup::Result result;
        result.outcome = VaultBackup::Outcome::DatabaseError;
        result.databaseError = error.what();
        ShowResult(*this, direction, result);
        return;
    }
    if (exporting)
        Export(path);
    else
        Import(path);
}

void CUserDataDlg::Import(const std::u16string& path)
{
    // Another manager's export is told from its content; anything else is taken for a backup file.
    const ForeignImport::Result foreign = ForeignImport::Import(table_, path, FavoritesRoot());
    // Any outcome but NotRecognised, a failure included, means the file was taken as the other
    // manager's, and the run ends here.
    if (foreign.outcome != ForeignImport::Outcome::NotRecognised) {
        ShowMessage(*this, ForeignImport::Describe(foreign));
        return;
    }
    VaultBackup::Result result;
    // A database error during the backup import also becomes a result, so the page always shows
    // one message rather than letting the exception leave the click handler.
    try {
        result = VaultBackup::Import(table_, path, FavoritesRoot());
    } catch (const sqlite3x::database_error& error) {
        result.outcome = VaultBackup::Outcome::DatabaseError;
        result.databaseError = error.what();
    }
    ShowResult(*this, VaultBackup::Direction::Import, result);
}

void CUserDataDlg::Export(const std::u16string& path)
{
    const ForeignFormat format = ExportFormat(path);
    if (format != ForeignFormat::None) {
        // Only a Yes answer writes the clear-text file; any other answer returns with nothing
        // written and no further message.
        if (platform::ShowMessage(static_cast<QWidget*>(this), kPlaintextQuestion, u"Orvanta",
                                  platform::MsgIcon::Warning, platform::MsgButtons::YesNo) != platform::IDYES)
            return;
        ShowMessage(*this,
                    ForeignExport::Describe(format, ForeignExport::Export(table_, path, format, FavoritesRoot())));
        return;
    }
    VaultBackup::Result result;
    try {
        // A .orva path, or any other extension than csv or xml, goes to the backup export.
        result = VaultBackup::Export(table_, path, FavoritesRoot());
    } catch (const sqlite3x::database_error& error) {
        result.outcome = VaultBackup::Outcome::DatabaseError;
        result.databaseError = error.what();
    }
    ShowResult(*this, VaultBackup::Direction::Export, result);
}
