#pragma once
// The about window: the product picture, the product name and its version, in the suite's skin.
#include <string>

#include "skin/CSkinnedDialog.h"

class CColophonDlg : public CSkinnedDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr int IDC_PICTURE = 1000, IDC_PRODUCT = 1001, IDC_VERSION = 1002, IDC_SUMMARY = 1003;

    // The suite's theme beside the program, as the editor and the options tool find theirs.
    explicit CColophonDlg(QWidget* parent = nullptr);
    CColophonDlg(std::u16string themePath, QWidget* parent);

    bool OnInitDialog() override;

    static std::u16string VersionText(); // "Version 1.0.0"
};
