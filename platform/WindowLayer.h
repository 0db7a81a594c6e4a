#pragma once
// The window services a pop-up of the toolbar button needs: the cursor, the window under a point and its
// family, a toolbar's answers about its buttons, the work area, a pop-up menu that returns the chosen command,
// and the system's address handler. The default layer stands on Qt (platform/qt); a test replaces it with
// SetWindowLayer to play a toolbar with a known button, a menu choice and an address handler.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A window of the layer: for the Qt layer the address of a QWidget of this process; 0 is no window.
using WindowHandle = std::uintptr_t;

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
};

// Edges as the system gives them: right and bottom lie just outside the rectangle.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct PopupMenuRequest {
    std::vector<std::u16string> items; // item texts; item i has command i + 1
    Point point;                       // screen point of the menu's top edge
    bool rightAligned = false;         // the menu's right edge (else its left edge) is at point.x
    WindowHandle owner = 0;
};

class WindowLayer {
public:
    virtual ~WindowLayer() = default;

    virtual Point CursorPos() = 0;
    virtual WindowHandle WindowFromPoint(Point screen) = 0;
    virtual Point ScreenToClient(WindowHandle window, Point screen) = 0;
    virtual Point ClientToScreen(WindowHandle window, Point client) = 0;

    virtual WindowHandle FirstChild(WindowHandle window) = 0;
    virtual WindowHandle NextSibling(WindowHandle window) = 0;
    virtual std::u16string ClassName(WindowHandle window) = 0;
    virtual bool IsVisible(WindowHandle window) = 0;
    // The first child of `parent` after `after` (0: from the first) whose class name is `className`; 0 if none.
    virtual WindowHandle FindChild(WindowHandle parent, WindowHandle after, const std::u16string& className) = 0;

    // Toolbar queries. Each fails (negative index, false) when the window is no toolbar or has no such button.
    virtual int ToolbarHitTest(WindowHandle toolbar, Point client) = 0; // index of the button at the point
    virtual bool ToolbarButtonCommand(WindowHandle toolbar, int index, int& command) = 0;
    virtual bool ToolbarButtonRect(WindowHandle toolbar, int command, Rect& client) = 0;
    virtual void ToolbarPressButton(WindowHandle toolbar, int command, bool pressed) = 0;

    // The primary screen's area that is not taken by panels, in screen coordinates.
    virtual Rect WorkArea() = 0;

    // Shows the menu modally; the chosen item's command, or 0 when it was dismissed.
    virtual int TrackPopupMenu(const PopupMenuRequest& request) = 0;

    // Hands the address to the system's address handler without waiting; `owner` is the window asking.
    virtual void OpenAddress(WindowHandle owner, const std::u16string& address) = 0;
};

// The layer in use: the one set last, else the Qt layer (created at first use).
WindowLayer& CurrentWindowLayer();

// Replaces the layer for this process; null goes back to the Qt layer. Returns the layer replaced.
std::unique_ptr<WindowLayer> SetWindowLayer(std::unique_ptr<WindowLayer> layer);

} // namespace platform
