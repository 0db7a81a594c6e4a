#pragma once
// Gives a dialog the suite's skin from a theme file: frame, push-button images, skinned push buttons.
#include <string>

class QWidget;
class CSkinWin;
class CMyBitmap;

namespace ui {
class CDialog;
}

// Loads the theme into both objects, installs the frame (when the frame theme loaded), skins every push button
// that exists now and refreshes the frame. A missing or broken theme leaves the standard look. Returns whether
// the frame was installed.
bool ApplySkin(ui::CDialog& dialog, const std::u16string& themePath, CSkinWin& skinWin, CMyBitmap& buttonBitmap);

// Push buttons and default push buttons of class "Button" only: no check box, radio button or styled button.
bool IsSkinnablePushButton(const QWidget& widget);

// The theme of an installation: the installation folder (as the settings file records it; empty when it
// records none) followed by "\skin\normalstyle\theme.ini".
std::u16string ThemePathUnder(const std::u16string& installFolder);

// The editor and options tools' theme, "skin\normalstyle\theme.ini": a relative theme path resolves against the
// program folder, which is the installation folder, so the theme does not depend on where the tool was started.
std::u16string RelativeThemePath();
