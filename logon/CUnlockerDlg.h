#pragma once
// Dialog 102 of the logon tool: the master key that unlocks and publishes the session key.
#include <QIcon>
#include <string>

#include "skin/CSkinnedDialog.h"

class CUnlockerDlg : public CSkinnedDialog {
    Q_OBJECT
public:
    enum { IDD = 102, IDC_MASTERKEY = 1000 };

    explicit CUnlockerDlg(QWidget* parent = nullptr);
    ~CUnlockerDlg() override;

    static const ui::DialogTemplate& DialogTemplate102();

    bool OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void ClearField();

    std::u16string masterKey_;
    QIcon icon_;
};
