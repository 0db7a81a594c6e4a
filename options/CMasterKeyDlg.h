#pragma once
// Page 1 of the options tool, "Master Key Manager": change the master key (the session key stays, only its
// wrapped form and the key's digest are rewritten), or wipe the vault and start over with a new master key.
#include <exception>
#include <string>

#include "core/MasterKeyStore.h"
#include "core/SiteTable.h"
#include "ui/CSAPrefsSubDlg.h"
#include "ui/SecretField.h"

class CMasterKeyDlg : public ui::CSAPrefsSubDlg {
    Q_OBJECT
public:
    enum {
        IDD = 131,
        IDC_OLD_KEY = 1005,
        IDC_NEW_KEY = 1006,
        IDC_CONFIRM_KEY = 1007,
        IDC_RESET = 1008,
        IDC_CHANGE = 1009,
        IDC_CLEAR = 1010,
    };

    static constexpr const char16_t* kCaption = u"Orvanta";
    static constexpr const char16_t* kResetQuestion = u"Are you sure to do this?";
    static constexpr const char16_t* kChanged = u"You have modified successfully";
    static constexpr const char16_t* kChangedForNextLogon =
        u"The master key was changed. The next logon uses the new master key.";
    static constexpr const char16_t* kChangeFailed = u"Master Key  modify action was failure,please check your input";

    explicit CMasterKeyDlg(QWidget* parent = nullptr);
    ~CMasterKeyDlg() override;

    static const ui::DialogTemplate& DialogTemplate131();

    void DoDataExchange(ui::CDataExchange& dx) override;
    void OnKeyChanged(); // the OK-button rule
    void OnClear();
    void OnChange();
    void OnReset();

private:
    // Empties the three edits, wiping what they held, and puts the keyboard in the first.
    void ClearKeys();
    // A database error ends the handler: the store is closed and the error's text shown.
    void OnDatabaseError(const std::exception& error);

    ui::SecretField oldKey_{*this, IDC_OLD_KEY};
    ui::SecretField newKey_{*this, IDC_NEW_KEY};
    ui::SecretField confirmKey_{*this, IDC_CONFIRM_KEY};
    MasterKeyStore store_; // closed between operations
    SiteTable table_;      // the reset's
};
