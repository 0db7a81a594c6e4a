#pragma once
// Dialog 102 of the setup tool: the new master key, typed twice.
#include <QIcon>
#include <string>

#include "core/MasterKeyStore.h"
#include "skin/CSkinnedDialog.h"

class CKeysmithDlg : public CSkinnedDialog {
    Q_OBJECT
public:
    enum { IDD = 102, IDC_MASTERKEY = 1000, IDC_CONFIRM = 1001 };

    explicit CKeysmithDlg(QWidget* parent = nullptr);
    ~CKeysmithDlg() override;

    static const ui::DialogTemplate& DialogTemplate102();

    bool OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void OnChangeKey(); // EN_CHANGE of both fields
    void WipeKeys();

    MasterKeyStore store_;
    std::u16string masterKey_;
    std::u16string confirm_;
    QIcon icon_;
};
