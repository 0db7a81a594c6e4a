#pragma once
// Page 0 of the options tool, "User Data": import and export of backup files, and of other password managers'
// files. The page asks for the file and shows the result; the work is VaultBackup's, ForeignImport's and
// ForeignExport's.
#include <string>

#include "core/SiteTable.h"
#include "core/VaultBackup.h"
#include "ui/CSAPrefsSubDlg.h"

class CUserDataDlg : public ui::CSAPrefsSubDlg {
    Q_OBJECT
public:
    enum { IDD = 129, IDC_IMPORT = 1003, IDC_EXPORT = 1004 };

    explicit CUserDataDlg(QWidget* parent = nullptr);
    ~CUserDataDlg() override;

    static const ui::DialogTemplate& DialogTemplate129();

    void OnImport();
    void OnExport();

    // The file chooser's texts, as both directions use them.
    static constexpr const char16_t* kChooserTitle = u"Please Choose File Path";
    static constexpr const char16_t* kChooserFilter = u"Orvanta backup data(*.orva)|*.orva||";
    // The chooser's filters with the other managers' files after the backup's own: any of them for an import
    // (told by content), and for an export the format told by the chosen name's extension.
    static constexpr const char16_t* kImportFilter =
        u"Orvanta backup data(*.orva)|*.orva|Password files from other managers (*.csv *.json *.xml)|"
        u"*.csv;*.json;*.xml||";
    static constexpr const char16_t* kExportFilter =
        u"Orvanta backup data(*.orva)|*.orva|Chromium CSV, read by browsers, Bitwarden and KeePassXC (*.csv)|*.csv|"
        u"KeePass XML, read by KeePassXC (*.xml)|*.xml||";
    // The question before a file other managers read is written.
    static constexpr const char16_t* kPlaintextQuestion =
        u"The file will hold every password in the clear: anyone who can open it can read them all. Delete it "
        u"once the other password manager has imported it.\n\nWrite the file?";

private:
    bool ChooseFile(bool open, std::u16string& path);
    void Run(VaultBackup::Direction direction); // logon check, file choice, the backup unit, its message
    // After the file choice: another manager's file, or else the backup file. Shows the message itself.
    void Import(const std::u16string& path);
    void Export(const std::u16string& path);

    SiteTable table_; // loaded entries stay between runs, as the page keeps them
};
