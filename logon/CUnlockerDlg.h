#pragma once
// Dialog 102 of the logon tool: the master key that unlocks and publishes the session key.
#include <QIcon>
#include <string>

#include "skin/CSkinnedDialog.h"
#include "ui/SecretField.h"

class CUnlockerDlg : public CSkinnedDialog {
    Q_OBJECT
public:
    enum { IDD = 102, IDC_MASTERKEY = 1000 };
    static constexpr const char16_t* kKeyError = u"Master key is error,please check it and input again";
    // The key was right, but the session block cannot take it: the agent does not run or has no block.
    static constexpr const char16_t* kSessionUnavailable =
        u"The session is unavailable: Orvanta Daemon is not running or cannot hold the session key.";

    explicit CUnlockerDlg(QWidget* parent = nullptr);

    static const ui::DialogTemplate& DialogTemplate102();

    bool OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    ui::SecretField masterKey_{*this, IDC_MASTERKEY};
    QIcon icon_;
};
