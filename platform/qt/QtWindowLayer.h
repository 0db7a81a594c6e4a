#pragma once
// The window layer on Qt Widgets. It knows the widgets of this process only: a handle is a QWidget's address,
// checked against the application's widgets before use, so a stale or foreign handle is simply no window.
// Without a QApplication every query answers "nothing" and no menu is shown.
#include "platform/WindowLayer.h"

namespace platform {

class QtWindowLayer : public WindowLayer {
public:
    Point CursorPos() override;
    WindowHandle WindowFromPoint(Point screen) override;
    Point ScreenToClient(WindowHandle window, Point screen) override;
    Point ClientToScreen(WindowHandle window, Point client) override;
    WindowHandle FirstChild(WindowHandle window) override;
    WindowHandle NextSibling(WindowHandle window) override;
    std::u16string ClassName(WindowHandle window) override;
    bool IsVisible(WindowHandle window) override;
    WindowHandle FindChild(WindowHandle parent, WindowHandle after, const std::u16string& className) override;
    int ToolbarHitTest(WindowHandle toolbar, Point client) override;
    bool ToolbarButtonCommand(WindowHandle toolbar, int index, int& command) override;
    bool ToolbarButtonRect(WindowHandle toolbar, int command, Rect& client) override;
    void ToolbarPressButton(WindowHandle toolbar, int command, bool pressed) override;
    Rect WorkArea() override;
    int TrackPopupMenu(const PopupMenuRequest& request) override;
    void OpenAddress(WindowHandle owner, const std::u16string& address) override;
};

} // namespace platform
