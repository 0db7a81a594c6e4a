/*
 * Builds a page from its template through CDialog and gives it a cancel handler that does nothing.
 */
#include "ui/CSAPrefsSubDlg.h"

namespace ui {

CSAPrefsSubDlg::CSAPrefsSubDlg(const DialogTemplate& dialogTemplate, QWidget* parent) : CDialog(dialogTemplate, parent)
{
}

CSAPrefsSubDlg::~CSAPrefsSubDlg() = default;

void CSAPrefsSubDlg::OnCancel() {}

} // namespace ui
