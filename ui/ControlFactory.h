#pragma once
// One Qt widget for one template control, chosen by window class and style the way the system would choose
// the control's behaviour. The widget carries its id, class name and style for the skin and for lookups.
#include <QWidget>

#include "ui/DialogTemplate.h"

namespace ui {

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent);
// What CreateControl gives every widget: id, class name and style for lookups and the skin, the disabled state,
// a tree's styles. For a control a dialog makes itself (CDialog::CreateDlgItem), such as a tree kit's tree.
void TagControl(QWidget& widget, const ControlTemplate& control);

// The button kind of a "Button" style (BS_PUSHBUTTON ... BS_AUTORADIOBUTTON).
inline constexpr std::uint32_t ButtonKind(std::uint32_t style)
{
    return style & 0xF;
}

} // namespace ui
