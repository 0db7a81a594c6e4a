/*
 * Runs the framework's dialog initialisation, then installs the skin from the stored theme path
 * and records whether it took.
 */
#include "skin/CSkinnedDialog.h"

#include <utility>

#include "skin/ApplySkin.h"

CSkinnedDialog::CSkinnedDialog(const ui::DialogTemplate& dialogTemplate, std::u16string themePath, QWidget* parent)
    : ui::CDialog(dialogTemplate, parent), themePath_(std::move(themePath))
{
}

CSkinnedDialog::~CSkinnedDialog() = default;

bool CSkinnedDialog::OnInitDialog()
{
    ui::CDialog::OnInitDialog();
    skinned_ = ApplySkin(*this, themePath_, skinWin_, buttonBitmap_);
    // True is returned either way, so a missing or broken theme still lets the dialog open with
    // the standard look.
    return true;
}
