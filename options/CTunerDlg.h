#pragma once
// The options tool's page host: the page-host kit with the suite's skin. The skin is applied once, right after
// page 0 is shown, so its one walk over the host's buttons skins page 0's buttons; pages made later keep the
// standard look.
#include <string>

#include "skin/CMyBitmap.h"
#include "skin/CSkinWin.h"
#include "ui/CSAPrefsDialog.h"

class CTunerDlg : public ui::CSAPrefsDialog {
    Q_OBJECT
public:
    // themePath: "skin\normalstyle\theme.ini" under the program folder, unless a test names another.
    explicit CTunerDlg(std::u16string themePath, QWidget* parent = nullptr);
    ~CTunerDlg() override;

    bool IsSkinned() const { return skinned_; }

protected:
    void ApplyLook() override;

private:
    std::u16string themePath_;
    CSkinWin skinWin_;
    CMyBitmap buttonBitmap_;
    bool skinned_ = false;
};
