#pragma once
// Dialog 102 of the setup tool: the new master key, typed twice.
#include <QIcon>
#include <string>

#include "core/MasterKeyStore.h"
#include "skin/CSkinnedDialog.h"
#include "ui/SecretField.h"

class CKeysmithDlg : public CSkinnedDialog {
    Q_OBJECT
public:
    enum { IDD = 102, IDC_MASTERKEY = 1000, IDC_CONFIRM = 1001 };

    explicit CKeysmithDlg(QWidget* parent = nullptr);

    static const ui::DialogTemplate& DialogTemplate102();

    bool OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnChangeKey(); // EN_CHANGE of both fields
    void ClearKeys();

    MasterKeyStore store_;
    ui::SecretField masterKey_{*this, IDC_MASTERKEY};
    ui::SecretField confirm_{*this, IDC_CONFIRM};
    QIcon icon_;
};
