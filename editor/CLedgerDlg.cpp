#include "editor/CLedgerDlg.h"

#include <algorithm>

#include <QLineEdit>

#include "core/Favorite.h"
#include "core/VaultPaths.h"
#include "editor/CAboutDlg.h"
#include "editor/SiteCopyMenu.h"
#include "platform/Folders.h"
#include "platform/MessageService.h"
#include "platform/Secure.h"
#include "skin/ApplySkin.h"
#include "ui/ControlFactory.h"
#include "ui/Resources.h"
#include "ui/VividTree.h"

using namespace ui;

namespace {
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr const char16_t* kCaption = u"Orvanta";
constexpr const char16_t* kRootText = u"Orvanta";
constexpr const char16_t* kAboutItem = u"&About Ledger...";
constexpr char16_t kStar = u'*';

std::u16string DeleteQuestion(const std::u16string& name)
{
    return u"Delete \"" + name + u"\"? Its user name, password and shortcut are removed for good.";
}

void WipeRecord(CLedgerDlg::CredentialRecord& record)
{
    SecureWipe(record.userName);
    SecureWipe(record.password);
}
} // namespace

const DialogTemplate& CLedgerDlg::DialogTemplate102()
{
    static const DialogTemplate dialog{
        CLedgerDlg::IDD,
        u"                            Edit Orvanta",
        kMinimizableDialogStyle,
        u"MS Shell Dlg",
        8,
        326,
        204,
        {
            {IDC_TREE, kTreeClass, u"",
             kChild | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 7, 11, 106, 181},
            {IDC_STATIC, kButtonClass, u"", kChild | BS_GROUPBOX, 116, 7, 200, 185},
            {IDC_STATIC, kStaticClass, u"UserName:", kChild | SS_LEFT, 117, 56, 40, 14},
            {IDC_USERNAME, kEditClass, u"", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 164, 53, 143, 17},
            {IDC_STATIC, kStaticClass, u"Password:", kChild | SS_LEFT, 118, 91, 39, 13},
            {IDC_PASSWORD, kEditClass, u"", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 164, 87, 143, 17},
            {IDC_STAR, kButtonClass, u"Password with star", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 164, 115, 76, 11},
            {IDC_MODIFY, kButtonClass, u"Modify", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 159, 148, 55, 17},
            {IDC_DELETE, kButtonClass, u"Delete", kChild | WS_TABSTOP | BS_PUSHBUTTON, 251, 148, 55, 17},
        },
    };
    return dialog;
}

CLedgerDlg::CLedgerDlg(QWidget* parent) : CSkinnedDialog(DialogTemplate102(), RelativeThemePath(), parent)
{
    OnSelChanged(IDC_TREE, [this] { OnSelChangedTree(); });
    OnClicked(IDC_MODIFY, [this] { OnModify(); });
    OnClicked(IDC_DELETE, [this] { OnDelete(); });
    OnClicked(IDC_STAR, [this] { OnStar(); });
    connect(&sessionWatcher_, &SessionWatcher::sessionEnded, this, [this] { OnSessionEnded(); });
}

CLedgerDlg::~CLedgerDlg()
{
    WipeDlgItem(IDC_PASSWORD);
    SecureWipe(userName_);
    SecureWipe(password_);
    for (CredentialRecord& record : cache_)
        WipeRecord(record);
}

QWidget* CLedgerDlg::CreateDlgItem(const ControlTemplate& control)
{
    if (control.id != IDC_TREE)
        return CSkinnedDialog::CreateDlgItem(control);
    auto* tree = new VividTree(this);
    TagControl(*tree, control);
    return tree;
}

VividTree& CLedgerDlg::Tree() const
{
    return *GetDlgItemAs<VividTree>(IDC_TREE);
}

bool CLedgerDlg::OnInitDialog()
{
    CSkinnedDialog::OnInitDialog();
    AppendSystemMenuItem(kAboutItem, IDM_ABOUTBOX);
    icon_ = LoadIconResource(128);
    SetIcon(icon_);
    // "Password with star": the mask character is the star itself, not the style's dot.
    GetDlgItem(IDC_PASSWORD)
        ->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(static_cast<int>(kStar)));

    siteTable_.Open();
    siteTable_.Load(FavoritesRoot());
    FillCache();
    BuildTree();
    sessionWatcher_.Start();
    copyMenu_ = std::make_unique<SiteCopyMenu>(
        Tree(), [this](HTREEITEM item, SiteCopyMenu::Field field, std::u16string& value) {
            if (item == root_)
                return false;
            const auto record = FindRecord(Tree().GetItemText(item));
            if (record == cache_.end())
                return false;
            value = field == SiteCopyMenu::Field::UserName ? record->userName : record->password;
            return true;
        });
    return true;
}

void CLedgerDlg::OnSessionEnded()
{
    // The names stay listed (they need no logon); the values go. Modify and Delete then fail in the table, which
    // needs the session for both.
    for (CredentialRecord& record : cache_)
        WipeRecord(record);
    cache_.clear();
    WipeDlgItem(IDC_USERNAME);
    WipeDlgItem(IDC_PASSWORD);
    SetDlgItemText(IDC_USERNAME, u"");
    SetDlgItemText(IDC_PASSWORD, u"");
    SecureWipe(userName_);
    SecureWipe(password_);
}

void CLedgerDlg::DoDataExchange(CDataExchange& dx)
{
    CSkinnedDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_USERNAME, userName_);
    DDX_Text(dx, IDC_PASSWORD, password_);
}

void CLedgerDlg::FillCache()
{
    // Every entry the table loaded is tried: one whose value cannot be decrypted is left out, and the entries
    // after it are still listed. The session block is read once for all of them.
    siteTable_.BeginReading();
    const int count = static_cast<int>(siteTable_.Count());
    cache_.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        CredentialRecord record;
        if (siteTable_.GetCredentials(index, record.name, record.userName, record.password))
            cache_.push_back(std::move(record));
        else
            WipeRecord(record);
    }
    siteTable_.EndReading();
}

void CLedgerDlg::BuildTree()
{
    VividTree& tree = Tree();
    tree.DeleteAllItems();
    tree.SetItemIcon(LoadIconResource(IDI_SITE));
    root_ = tree.InsertItem(kRootText, nullptr, CTreeCtrl::InsertAt::Last, true);
    for (const CredentialRecord& record : cache_)
        tree.InsertItem(record.name, root_, CTreeCtrl::InsertAt::First);
    tree.Expand(root_);
}

HTREEITEM CLedgerDlg::SelectedSite() const
{
    // The root is told apart by the item itself: a site may well be named like the root.
    HTREEITEM item = Tree().GetSelectedItem();
    return item == root_ ? nullptr : item;
}

std::vector<CLedgerDlg::CredentialRecord>::iterator CLedgerDlg::FindRecord(const std::u16string& name)
{
    return std::find_if(cache_.begin(), cache_.end(),
                        [&name](const CredentialRecord& record) { return record.name == name; });
}

void CLedgerDlg::OnSelChangedTree()
{
    HTREEITEM item = SelectedSite();
    if (!item)
        return;
    const auto record = FindRecord(Tree().GetItemText(item));
    if (record == cache_.end())
        return;
    // What the user typed for the site selected before does not count as typed for this one.
    for (int id : {IDC_USERNAME, IDC_PASSWORD})
        GetDlgItemAs<QLineEdit>(id)->setModified(false);
    SetDlgItemText(IDC_USERNAME, record->userName);
    userNameShown_ = true;
    passwordShown_ = false;
    std::uint32_t mode = 0;
    if (!VaultPaths::ReadAppPwdMode(mode))
        return; // never chosen: the password box and the check box keep what they showed
    SetDlgItemText(IDC_PASSWORD, record->password);
    passwordShown_ = true;
    const bool clear = mode == kPasswordsInClear;
    CheckDlgButton(IDC_STAR, !clear);
    SetPasswordChar(IDC_PASSWORD, clear ? 0 : kStar);
}

bool CLedgerDlg::KeepsStoredValue(int id, bool shownBySelection) const
{
    return !shownBySelection && !GetDlgItemAs<QLineEdit>(id)->isModified();
}

void CLedgerDlg::OnModify()
{
    UpdateData(true);
    HTREEITEM item = SelectedSite();
    if (!item)
        return;
    const std::u16string name = Tree().GetItemText(item);
    // A box the selection did not fill and the user did not type into says nothing about the site: the stored
    // value stays. Storing its text would put an empty (or another site's) password in place of the real one.
    if (const auto record = FindRecord(name); record != cache_.end()) {
        if (KeepsStoredValue(IDC_USERNAME, userNameShown_)) {
            SecureWipe(userName_);
            userName_ = record->userName;
        }
        if (KeepsStoredValue(IDC_PASSWORD, passwordShown_)) {
            SecureWipe(password_);
            password_ = record->password;
        }
    }
    const bool updated = siteTable_.UpdateCredentials(name, userName_, password_);
    Message(updated ? u"Modify Data successful" : u"Modify Data failure", updated);
    if (!updated)
        return;
    // The changed record moves to the end of the cache; the tree stays as it is until a delete rebuilds it.
    if (const auto record = FindRecord(name); record != cache_.end()) {
        WipeRecord(*record);
        cache_.erase(record);
        cache_.push_back({name, userName_, password_});
    }
}

void CLedgerDlg::OnDelete()
{
    UpdateData(true);
    HTREEITEM item = SelectedSite();
    if (!item)
        return;
    const std::u16string name = Tree().GetItemText(item);
    if (platform::ShowMessage(static_cast<QWidget*>(this), DeleteQuestion(name), kCaption, platform::MsgIcon::Question,
                              platform::MsgButtons::YesNo) != platform::IDYES)
        return;
    if (!siteTable_.DeleteEntry(name)) {
        Message(u"Delete Data failure!", false);
        return;
    }
    if (const auto record = FindRecord(name); record != cache_.end()) {
        WipeRecord(*record);
        cache_.erase(record);
    }
    // The deleted site's values have nowhere left to go: they leave the window with it.
    WipeDlgItem(IDC_USERNAME);
    WipeDlgItem(IDC_PASSWORD);
    SecureWipe(userName_);
    SecureWipe(password_);
    userNameShown_ = passwordShown_ = false;
    BuildTree();
    Message(u"Delete Data successful!", true);
}

void CLedgerDlg::OnStar()
{
    auto* edit = GetDlgItemAs<QLineEdit>(IDC_PASSWORD);
    std::u16string text = GetDlgItemText(IDC_PASSWORD);
    const bool typed = edit->isModified(); // setting the text again must not make the typing count for nothing
    const bool masked = IsDlgButtonChecked(IDC_STAR);
    static_cast<void>(VaultPaths::WriteAppPwdMode(masked ? kPasswordsMasked : kPasswordsInClear));
    SetPasswordChar(IDC_PASSWORD, masked ? kStar : 0);
    SetDlgItemText(IDC_PASSWORD, text);
    edit->setModified(typed);
    SecureWipe(text);
}

void CLedgerDlg::OnSysCommand(int command)
{
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.DoModal();
        return;
    }
    CSkinnedDialog::OnSysCommand(command);
}

void CLedgerDlg::Message(const std::u16string& text, bool success)
{
    platform::ShowMessage(static_cast<QWidget*>(this), text, kCaption,
                          success ? platform::MsgIcon::Information : platform::MsgIcon::Warning);
}
