#pragma once
// The about window: the product picture, the product name and its version.
#include <string>

#include "ui/CDialog.h"

class CColophonDlg : public ui::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr int IDC_PICTURE = 1000, IDC_PRODUCT = 1001, IDC_VERSION = 1002, IDC_SUMMARY = 1003;

    explicit CColophonDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    static std::u16string VersionText(); // "Version 1.0.0"
};
