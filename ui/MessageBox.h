#pragma once
// The Qt message box behind platform::ShowMessage: exact text and caption, the icon and buttons asked for,
// the answer returned as IDOK/IDCANCEL/IDYES/IDNO.
namespace ui {

void InstallMessageBox();

} // namespace ui
