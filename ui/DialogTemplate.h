#pragma once
// Dialog templates as tables, the way a resource script lists them: class name, text, style bits, and
// position and size in dialog units. The style bits keep their Windows values, so a template reads like its
// resource and the skin tells a push button from a check box by its style.
#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// Window styles.
inline constexpr std::uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_MINIMIZEBOX = 0x00020000,
                               WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000, WS_CAPTION = 0x00C00000,
                               WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000,
                               WS_MAXIMIZEBOX = 0x00010000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
                               WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000;
inline constexpr std::uint32_t DS_MODALFRAME = 0x80, DS_SETFONT = 0x40, DS_CENTER = 0x0800;
// Button styles (the low four bits are the button kind).
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                               BS_RADIOBUTTON = 0x4, BS_AUTORADIOBUTTON = 0x9, BS_GROUPBOX = 0x7, BS_ICON = 0x40,
                               BS_BITMAP = 0x80;
// Edit styles.
inline constexpr std::uint32_t ES_LEFT = 0x0, ES_PASSWORD = 0x20, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800,
                               ES_WANTRETURN = 0x1000;
// Static styles.
inline constexpr std::uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_ICON = 0x3, SS_BITMAP = 0xE;
// Tree view styles.
inline constexpr std::uint32_t TVS_HASBUTTONS = 0x1, TVS_HASLINES = 0x2, TVS_LINESATROOT = 0x4,
                               TVS_SHOWSELALWAYS = 0x20, TVS_TRACKSELECT = 0x200;

// The suite's dialog styles.
// A modal window with a caption and a close box, in the template's font (about boxes, the options host).
inline constexpr std::uint32_t kModalDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
// The main window of a tool: the same, shown as soon as it is made.
inline constexpr std::uint32_t kMainDialogStyle = kModalDialogStyle | WS_VISIBLE;
// A main window the user may minimise while working elsewhere (the editor).
inline constexpr std::uint32_t kMinimizableDialogStyle = kMainDialogStyle | WS_MINIMIZEBOX;
// A page inside a host window.
inline constexpr std::uint32_t kPageStyle = WS_CHILD | DS_SETFONT;

// Window class names, compared exactly as the skin does.
inline constexpr const char16_t* kButtonClass = u"Button";
inline constexpr const char16_t* kEditClass = u"Edit";
inline constexpr const char16_t* kStaticClass = u"Static";
inline constexpr const char16_t* kTreeClass = u"SysTreeView32";

// The ids of a dialog's standard buttons, and what DoModal returns.
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDC_STATIC = -1;

// Controls are created visible whether or not WS_VISIBLE is given; WS_DISABLED creates them disabled. A control
// the program keeps hidden is hidden from OnInitDialog.
struct ControlTemplate {
    int id = IDC_STATIC;
    std::u16string className;
    std::u16string text; // for SS_ICON statics: the icon resource number as text ("129")
    std::uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
};

struct DialogTemplate {
    int id = 0;
    std::u16string caption;
    std::uint32_t style = 0;
    std::u16string fontName = u"MS Shell Dlg";
    int fontPointSize = 8;
    int cx = 0, cy = 0; // dialog units, client area
    std::vector<ControlTemplate> controls;
};

} // namespace ui
