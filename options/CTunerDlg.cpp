/*
 * Hosts the options pages and skins them from themePath_, keeping ApplySkin's result for
 * IsSkinned.
 */
#include "options/CTunerDlg.h"

#include <utility>

#include "skin/ApplySkin.h"

CTunerDlg::CTunerDlg(std::u16string themePath, QWidget* parent)
    : CSAPrefsDialog(parent), themePath_(std::move(themePath))
{
}

CTunerDlg::~CTunerDlg() = default;

void CTunerDlg::ApplyLook()
{
    skinned_ = ApplySkin(*this, themePath_, skinWin_, buttonBitmap_);
}
