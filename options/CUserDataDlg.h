#pragma once
// Page 0 of the options tool, "User Data": import and export of backup files. The page asks for the file and
// shows the result; the work is VaultBackup's.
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

private:
    bool ChooseFile(bool open, std::u16string& path);
    void Run(VaultBackup::Direction direction); // logon check, file choice, the backup unit, its message

    SiteTable table_; // loaded entries stay between runs, as the page keeps them
};
