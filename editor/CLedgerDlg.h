#pragma once
// Dialog 102 of the editor: the stored sites in a tree under the root "Orvanta", the selected site's user name
// and password, and Modify and Delete. The window shows its cache, filled once at start and never reloaded.
#include <QIcon>
#include <memory>
#include <string>
#include <vector>

#include "core/SiteTable.h"
#include "editor/SessionWatcher.h"
#include "skin/CSkinnedDialog.h"
#include "ui/CTreeCtrl.h"

namespace ui {
class VividTree;
}
class SiteCopyMenu;

class CLedgerDlg : public CSkinnedDialog {
    Q_OBJECT
public:
    enum {
        IDD = 102,
        IDC_TREE = 1000,
        IDC_USERNAME = 1001,
        IDC_PASSWORD = 1002,
        IDC_MODIFY = 1003,
        IDC_DELETE = 1004,
        IDC_STAR = 1005,
        IDM_ABOUTBOX = 16, // the window menu's about item
        IDS_ABOUTBOX = 101,
        IDI_SITE = 131,
    };
    // The password display mode ("AppPwdMode"): 1 in clear; anything else masked.
    static constexpr std::uint32_t kPasswordsInClear = 1, kPasswordsMasked = 2;

    // One listed site as the table gave it.
    struct CredentialRecord {
        std::u16string name;
        std::u16string userName;
        std::u16string password;
    };

    explicit CLedgerDlg(QWidget* parent = nullptr);
    ~CLedgerDlg() override;

    static const ui::DialogTemplate& DialogTemplate102();

    bool OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    void OnSysCommand(int command) override;

    ui::VividTree& Tree() const;
    ui::HTREEITEM RootItem() const { return root_; }
    const std::vector<CredentialRecord>& Cache() const { return cache_; }
    // Copying a site's user name or password from the tree.
    SiteCopyMenu& CopyMenu() const { return *copyMenu_; }

protected:
    QWidget* CreateDlgItem(const ui::ControlTemplate& control) override;

private:
    void FillCache();
    void BuildTree();
    // The selected site item; null for nothing selected and for the root, which is no site.
    ui::HTREEITEM SelectedSite() const;
    std::vector<CredentialRecord>::iterator FindRecord(const std::u16string& name);
    void OnSelChangedTree();
    // true when Modify stores the site's cached value for the box, not the box's text.
    bool KeepsStoredValue(int id, bool shownBySelection) const;
    void OnModify();
    void OnDelete();
    void OnStar();
    void Message(const std::u16string& text, bool success);
    // After a log-off: no decrypted value stays in the window or its cache.
    void OnSessionEnded();

    QIcon icon_;
    SiteTable siteTable_;
    std::vector<CredentialRecord> cache_;
    std::u16string userName_;
    std::u16string password_;
    ui::HTREEITEM root_ = nullptr;
    SessionWatcher sessionWatcher_;
    std::unique_ptr<SiteCopyMenu> copyMenu_;
    // Whether the current selection put the site's value into the user name box and the password box.
    bool userNameShown_ = false;
    bool passwordShown_ = false;
};
