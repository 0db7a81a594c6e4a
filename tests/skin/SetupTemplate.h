/*
 * Builds the dialog template shared by the skin tests and the demo: a fixed base style plus any
 * extra bits, two push buttons, three labels and two password fields with ids 1000 and 1001. All
 * controls are placed in dialog units.
 */
#pragma once
// The setup tool's dialog table, as the skin tests and the demo show it.
#include "ui/DialogTemplate.h"

namespace skin_test {

// The extra style is ORed onto these bits, so tests can add sizing or boxes without losing the
// caption and system menu.
inline constexpr std::uint32_t kDialogStyle =
    ui::WS_POPUP | ui::WS_VISIBLE | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_MODALFRAME;

// The setup tool's dialog table.
inline ui::DialogTemplate SetupTemplate(std::uint32_t extraStyle = 0)
{
    using namespace ui;
    // Both password fields use the same flags.
    constexpr std::uint32_t password = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP;
    return {102,
            u"                Orvanta Create Master key",
            kDialogStyle | extraStyle,
            u"MS Shell Dlg",
            8,
            268,
            126,
            {{IDOK, kButtonClass, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 83, 97, 50, 16},
             {IDCANCEL, kButtonClass, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 172, 97, 50, 16},
             {IDC_STATIC, kStaticClass,
              u"Note:first run Orvanta,you must set a master key,it's important to protect private information.",
              SS_LEFT, 16, 16, 208, 24},
             {IDC_STATIC, kStaticClass, u"Master Key:", SS_LEFT, 17, 50, 54, 12},
             {1000, kEditClass, u"", password, 83, 48, 137, 16},
             {IDC_STATIC, kStaticClass, u"Confirm:", SS_LEFT, 20, 74, 55, 11},
             {1001, kEditClass, u"", password, 83, 71, 137, 16}}};
}

} // namespace skin_test
