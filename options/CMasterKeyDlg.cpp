/*
 * Options page that changes or resets the master key. The three secret edits drive the change
 * button through OnKeyChanged. OnChange opens the store only around the replace call, reports one
 * of three outcomes and clears the edits in every case. OnReset asks first, then empties the
 * shortcut table, resets the stored key and runs the logon tool, waiting for it to end. A database
 * error on either path closes the store and shows the error's text.
 */
#include "options/CMasterKeyDlg.h"

#include "core/DatabaseError.h"
#include "core/Favorite.h"
#include "core/LaunchTool.h"
#include "platform/MessageService.h"
#include "platform/Text.h"
#include "ui/SecretEdit.h"

using namespace ui;

namespace {
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
} // namespace

const DialogTemplate& CMasterKeyDlg::DialogTemplate131()
{
    static const DialogTemplate dialog{
        CMasterKeyDlg::IDD,
        u"",
        kPageStyle,
        u"MS Shell Dlg",
        8,
        240,
        180,
        {
            {IDC_STATIC, kButtonClass, u"Change Master Key", kChild | BS_GROUPBOX, 15, 4, 216, 99},
            {IDC_STATIC, kStaticClass, u"Old Master Key:", kChild | SS_LEFT, 27, 18, 81, 10},
            {IDC_OLD_KEY, kEditClass, u"", kSecretEditStyle, 109, 14, 113, 14},
            {IDC_STATIC, kStaticClass, u"New Master Key:", kChild | SS_LEFT, 28, 40, 58, 10},
            {IDC_NEW_KEY, kEditClass, u"", kSecretEditStyle, 109, 37, 113, 14},
            {IDC_STATIC, kStaticClass, u"Confirm Master Key:", kChild | SS_LEFT, 27, 62, 76, 8},
            {IDC_CONFIRM_KEY, kEditClass, u"", kSecretEditStyle, 109, 59, 113, 14},
            {IDC_CHANGE, kButtonClass, u"OK", kChild | WS_DISABLED | WS_TABSTOP | BS_DEFPUSHBUTTON, 109, 83, 50, 14},
            {IDC_CLEAR, kButtonClass, u"Clear ", kChild | WS_TABSTOP | BS_PUSHBUTTON, 173, 83, 50, 14},
            {IDC_STATIC, kButtonClass, u"Reset Master Key", kChild | BS_GROUPBOX, 14, 109, 219, 61},
            {IDC_STATIC, kStaticClass,
             u"It is impossiable to recovery forgotton Master Key,   the  only thing you can do that removing old "
             u"Master Key and reset a new one,and you will lose all Orvanta data that you have  saved .",
             kChild | SS_LEFT, 27, 122, 205, 30},
            {IDC_RESET, kButtonClass, u"Reset", kChild | WS_TABSTOP | BS_PUSHBUTTON, 173, 152, 50, 14},
        },
    };
    return dialog;
}

CMasterKeyDlg::CMasterKeyDlg(QWidget* parent) : CSAPrefsSubDlg(DialogTemplate131(), parent)
{
    // All three edits share one handler, since the OK rule reads all three.
    for (int id : {IDC_OLD_KEY, IDC_NEW_KEY, IDC_CONFIRM_KEY})
        OnChanged(id, [this] { OnKeyChanged(); });
    OnClicked(IDC_CHANGE, [this] { OnChange(); });
    OnClicked(IDC_CLEAR, [this] { OnClear(); });
    OnClicked(IDC_RESET, [this] { OnReset(); });
}

CMasterKeyDlg::~CMasterKeyDlg()
{
    // table_ is opened by OnReset and is closed nowhere else.
    store_.Close();
    table_.Close();
}

void CMasterKeyDlg::DoDataExchange(CDataExchange& dx)
{
    CSAPrefsSubDlg::DoDataExchange(dx);
    oldKey_.Exchange(dx);
    newKey_.Exchange(dx);
    confirmKey_.Exchange(dx);
}

void CMasterKeyDlg::OnKeyChanged()
{
    if (!GetDlgItem(IDC_CHANGE))
        return; // texts set while the controls are being made
    const auto wipeOld = oldKey_.Read();
    const auto wipeNew = newKey_.Read();
    const auto wipeConfirm = confirmKey_.Read();
    // Example: old "a", new "b" and confirm "b" enable OK; an empty old key, or new "b" with
    // confirm "c", disables it.
    EnableDlgItem(IDC_CHANGE,
                  !oldKey_.Text().empty() && !newKey_.Text().empty() && newKey_.Text() == confirmKey_.Text());
}

void CMasterKeyDlg::ClearKeys()
{
    GotoDlgCtrl(IDC_OLD_KEY);
    for (ui::SecretField* key : {&oldKey_, &newKey_, &confirmKey_})
        key->Clear();
    // Empty edits cannot make a change: OK follows the texts, not its earlier state.
    OnKeyChanged();
}

void CMasterKeyDlg::OnClear()
{
    ClearKeys();
}

// The Read guards cover only the open and replace calls, and the inner scope ends them before
// ClearKeys runs.
void CMasterKeyDlg::OnChange()
{
    MasterKeyStore::KeyChange change = MasterKeyStore::KeyChange::Refused;
    {
        const auto wipeOld = oldKey_.Read();
        const auto wipeNew = newKey_.Read();
        // On a database error from Open or the replace, the edits are cleared first so the keys
        // leave the window, then the handler ends.
        try {
            store_.Open();
            change = store_.ReplaceMasterKey(oldKey_.Text(), newKey_.Text());
            store_.Close();
        } catch (const sqlite3x::database_error& error) {
            ClearKeys();
            OnDatabaseError(error);
            return;
        }
    }
    // Used once, whatever the outcome: the keys leave the window, and the next try starts at the old key.
    ClearKeys();
    switch (change) {
    case MasterKeyStore::KeyChange::StoredAndPublished:
        platform::ShowMessage(static_cast<QWidget*>(this), kChanged, kCaption, platform::MsgIcon::Information);
        break;
    case MasterKeyStore::KeyChange::StoredNotPublished:
        // The new key is the stored one: calling this a failure would make the user trust the old key.
        platform::ShowMessage(static_cast<QWidget*>(this), kChangedForNextLogon, kCaption,
                              platform::MsgIcon::Information);
        break;
    case MasterKeyStore::KeyChange::Refused:
        platform::ShowMessage(static_cast<QWidget*>(this), kChangeFailed, kCaption, platform::MsgIcon::Error);
        break;
    }
}

void CMasterKeyDlg::OnDatabaseError(const std::exception& error)
{
    // Closing here covers a throw from any step after Open, while table_ stays open until the
    // destructor.
    store_.Close();
    platform::ShowMessage(static_cast<QWidget*>(this), platform::FromAnsi(error.what()), kCaption,
                          platform::MsgIcon::Error);
}

// The reset drops every saved shortcut and the stored key, and only an answer of Yes lets it
// proceed.
void CMasterKeyDlg::OnReset()
{
    if (platform::ShowMessage(static_cast<QWidget*>(this), kResetQuestion, kCaption, platform::MsgIcon::Information,
                              platform::MsgButtons::YesNo) != platform::IDYES)
        return;
    try {
        table_.Open();
        table_.Load(FavoritesRoot()); // sets the shortcut root that DeleteAll empties
        // The shortcut table is emptied before the key is reset, so a throw in DeleteAll leaves
        // the key as it was.
        table_.DeleteAll();
        // store_ is closed first in case an earlier call left it open, then opened for the reset
        // alone.
        store_.Close();
        store_.Open();
        store_.ResetMasterKey();
        store_.Close();
    } catch (const sqlite3x::database_error& error) {
        OnDatabaseError(error);
        // Returning here skips the logon tool, so no new key is asked for after a failed reset.
        return;
    }
    // The logon tool has the user set a new master key; this window does not answer until it ends.
    int exitCode = 0;
    (void)LaunchTool(u"Unlocker.exe", true, exitCode);
}
