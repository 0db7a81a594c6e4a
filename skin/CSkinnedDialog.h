#pragma once
// A dialog of the suite with the skin: it owns the frame skin and the push-button picture, and applies the
// theme file it was given once the framework's own initialisation (controls, data exchange) has run. A
// skinned program's dialog is its template table plus its handlers on this base.
#include <string>

#include "skin/CMyBitmap.h"
#include "skin/CSkinWin.h"
#include "ui/CDialog.h"

class CSkinnedDialog : public ui::CDialog {
    Q_OBJECT
public:
    // themePath: the theme file, as the program resolves it (an installation folder from the settings file, or
    // the program folder); a missing or broken theme leaves the standard look.
    CSkinnedDialog(const ui::DialogTemplate& dialogTemplate, std::u16string themePath, QWidget* parent = nullptr);
    ~CSkinnedDialog() override;

    // CDialog::OnInitDialog, then the theme. A subclass calls it first and goes on with its own steps.
    bool OnInitDialog() override;

    const std::u16string& ThemePath() const { return themePath_; }
    bool IsSkinned() const { return skinned_; } // the skinned frame is installed
    CSkinWin& SkinWin() { return skinWin_; }

private:
    std::u16string themePath_;
    CSkinWin skinWin_;
    CMyBitmap buttonBitmap_;
    bool skinned_ = false;
};
