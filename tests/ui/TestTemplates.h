/*
 * Three DialogTemplate values built by aggregate initialization: an id, a padded caption, the
 * window style, a font face and point size, the width and height, then one row per control with
 * id, class, text, style, position and size. Dialogs in the tests are created from these tables,
 * and their controls are looked up by the ids given here.
 */
#pragma once
// Dialog tables the tests lay out: the logon tool's, a page-like one, and one with every kind of control.
#include "ui/DialogTemplate.h"

namespace ui_test {

using namespace ui;

// All three templates share this style; EditorTemplate adds WS_MINIMIZEBOX to it.
inline constexpr std::uint32_t kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// Used for each edit that hides its input: id 1000 in LogonTemplate, and ids 1000 and 1001 in
// TwoKeyTemplate.
inline constexpr std::uint32_t kPasswordEdit = ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP;

// The one password edit is id 1000 and OK is the default button. The three static rows all carry
// IDC_STATIC, so no id picks out a single one of them.
inline DialogTemplate LogonTemplate()
{
    return {102,
            u"                     Orvanta Logon",
            kDialogStyle,
            u"MS Shell Dlg",
            8,
            274,
            58,
            {{IDOK, kButtonClass, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 210, 9, 50, 16},
             {IDCANCEL, kButtonClass, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 210, 28, 50, 16},
             {IDC_STATIC, kStaticClass, u"please first input your master key.", SS_LEFT, 46, 14, 121, 10},
             {IDC_STATIC, kStaticClass, u"129", SS_ICON, 15, 15, 21, 20},
             {IDC_STATIC, kStaticClass, u"Master Key:", SS_LEFT, 46, 34, 44, 10},
             {1000, kEditClass, u"", kPasswordEdit, 94, 30, 111, 14}}};
}

// Two password edits and an OK that starts disabled, as the setup tool has them.
inline DialogTemplate TwoKeyTemplate()
{
    // Unlike LogonTemplate, neither button carries WS_TABSTOP here.
    return {102,
            u"                Orvanta Create Master key",
            kDialogStyle,
            u"MS Shell Dlg",
            8,
            268,
            126,
            {{IDOK, kButtonClass, u"OK", BS_DEFPUSHBUTTON | WS_DISABLED, 83, 97, 50, 16},
             {IDCANCEL, kButtonClass, u"Cancel", BS_PUSHBUTTON, 172, 97, 50, 16},
             {1000, kEditClass, u"", kPasswordEdit, 83, 48, 137, 16},
             {1001, kEditClass, u"", kPasswordEdit, 83, 71, 137, 16}}};
}

// The tree (id 1000) carries the TVS_* styles whose effect TreeCtrlTest checks. The group box uses
// the button class. Ids 1003 and 1004 come after 1005 in the row order, so ids do not follow the
// layout.
inline DialogTemplate EditorTemplate()
{
    return {102,
            u"                            Edit Orvanta",
            kDialogStyle | WS_MINIMIZEBOX,
            u"MS Shell Dlg",
            8,
            326,
            204,
            {{1000, kTreeClass, u"", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 7, 11, 106, 181},
             {IDC_STATIC, kButtonClass, u"", BS_GROUPBOX, 116, 7, 200, 185},
             {IDC_STATIC, kStaticClass, u"UserName:", SS_LEFT, 117, 56, 40, 14},
             {1001, kEditClass, u"", ES_AUTOHSCROLL, 164, 53, 143, 17},
             {1002, kEditClass, u"", ES_AUTOHSCROLL, 164, 87, 143, 17},
             {1005, kButtonClass, u"Password with star", BS_AUTOCHECKBOX, 164, 115, 76, 11},
             {1003, kButtonClass, u"Modify", BS_DEFPUSHBUTTON, 159, 148, 55, 17},
             {1004, kButtonClass, u"Delete", BS_PUSHBUTTON, 251, 148, 55, 17}}};
}

} // namespace ui_test
