/*
 * Skins a dialog from a theme file and builds that file's path. ApplySkin loads the frame theme
 * and the button picture, installs the frame only when its theme loaded, attaches a CSkinButton to
 * each qualifying push button, and refreshes the frame after the buttons exist. A button picture
 * that fails to load does not stop the rest.
 */
#include "skin/ApplySkin.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>

#include "platform/Folders.h"
#include "skin/CMyBitmap.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinWin.h"
#include "ui/CDialog.h"
#include "ui/DialogTemplate.h"

bool IsSkinnablePushButton(const QWidget& widget)
{
    if (widget.property("winClass").toString() != QString::fromStdU16String(ui::kButtonClass))
        return false;
    // Only the low byte of the style is compared with the push-button kinds; higher bits are
    // ignored.
    const std::uint32_t kind = widget.property("winStyle").toUInt() & 0xFF;
    return kind == ui::BS_PUSHBUTTON || kind == ui::BS_DEFPUSHBUTTON;
}

bool ApplySkin(ui::CDialog& dialog, const std::u16string& themePath, CSkinWin& skinWin, CMyBitmap& buttonBitmap)
{
    const bool frameLoaded = skinWin.LoadSkin(themePath);
    // Without a button picture the skinned buttons keep the standard drawing.
    (void)buttonBitmap.LoadButtonTheme(themePath);
    const bool installed = frameLoaded && skinWin.InstallSkin(dialog);

    const QPalette& palette = QApplication::palette();
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        // A button that already has a CSkinButton child is skipped, so applying the skin again to
        // the same dialog does not stack a second filter on it.
        if (!IsSkinnablePushButton(*button) ||
            button->findChild<CSkinButton*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
            continue;
        // Owned by the button, as long as it lives.
        new CSkinButton(*button, dialog, buttonBitmap, palette.color(QPalette::Button),
                        palette.color(QPalette::ButtonText));
    }
    if (installed)
        skinWin.RefreshFrame();
    return installed;
}

std::u16string ThemePathUnder(const std::u16string& installFolder)
{
    // Plain concatenation: no separator is inserted, and the piece supplies its own leading one.
    return installFolder + platform::NativePathPiece(u"\\skin\\normalstyle\\theme.ini");
}

std::u16string RelativeThemePath()
{
    return platform::JoinPath(platform::ProgramFolder(), platform::NativePathPiece(u"skin\\normalstyle\\theme.ini"));
}
