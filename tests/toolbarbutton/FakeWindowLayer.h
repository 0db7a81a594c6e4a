/*
 * Implements platform::WindowLayer from public fields. The test sets the cursor, the window under
 * it, the toolbar's origin, the button's index, command and rectangle, the work area and the
 * menu's answer, and builds a window tree with AddWindow. Calls from the button are answered from
 * those fields and recorded in menus, presses and opened for the test to read. Screen and client
 * coordinates convert by adding or subtracting toolbarOrigin, whichever window is passed.
 */
#pragma once
// A window layer that plays a browser frame with a toolbar: the test sets the cursor, the toolbar under it,
// the button there and the menu's answer, and reads the menus shown, the presses and the addresses opened.
#include <map>
#include <vector>

#include "platform/WindowLayer.h"

namespace quickpick_test {

class FakeWindowLayer : public platform::WindowLayer {
public:
    // ButtonTest expects this point when the menu falls back to the cursor.
    platform::Point cursor{400, 30};
    platform::WindowHandle toolbar = 0;  // the window under the cursor
    platform::Point toolbarOrigin{0, 0}; // its client area's top-left on the screen
    int buttonIndex = -1;                // the button under the cursor, -1 for none
    int buttonCommand = 0;               // that button's command
    bool answersRect = true;             // whether the toolbar gives the button's rectangle
    platform::Rect buttonRect{};         // in the toolbar's client coordinates
    // ButtonTest measures the menu's right alignment against this right edge, 1280.
    platform::Rect workArea{0, 0, 1280, 800};
    int choice = 0; // the menu's answer: an item's command or 0

    // Children are kept in the order added; parents maps each child back, which NextSibling needs.
    struct Window {
        std::u16string className;
        bool visible = true;
        std::vector<platform::WindowHandle> children;
    };
    std::map<platform::WindowHandle, Window> windows;
    std::map<platform::WindowHandle, platform::WindowHandle> parents;

    std::vector<platform::PopupMenuRequest> menus;
    std::vector<std::pair<int, bool>> presses;
    std::vector<std::u16string> opened;

    void AddWindow(platform::WindowHandle parent, platform::WindowHandle child, std::u16string className,
                   bool visible = true)
    {
        // windows[parent] creates an entry for a parent not yet added, with an empty class name
        // and visible set.
        windows[child] = {std::move(className), visible, {}};
        windows[parent].children.push_back(child);
        parents[child] = parent;
    }

    platform::Point CursorPos() override { return cursor; }
    // Every point maps to the one toolbar handle, where 0 means no window.
    platform::WindowHandle WindowFromPoint(platform::Point) override { return toolbar; }
    platform::Point ScreenToClient(platform::WindowHandle, platform::Point p) override
    {
        return {p.x - toolbarOrigin.x, p.y - toolbarOrigin.y};
    }
    platform::Point ClientToScreen(platform::WindowHandle, platform::Point p) override
    {
        return {p.x + toolbarOrigin.x, p.y + toolbarOrigin.y};
    }
    platform::WindowHandle FirstChild(platform::WindowHandle window) override
    {
        auto found = windows.find(window);
        // Returns 0 when the window is unknown or has no children.
        return found == windows.end() || found->second.children.empty() ? 0 : found->second.children.front();
    }
    platform::WindowHandle NextSibling(platform::WindowHandle window) override
    {
        auto parent = parents.find(window);
        if (parent == parents.end())
            return 0;
        const auto& siblings = windows[parent->second].children;
        // The last sibling has no next one, so the loop stops one short and falls through to 0.
        for (std::size_t i = 0; i + 1 < siblings.size(); ++i) {
            if (siblings[i] == window)
                return siblings[i + 1];
        }
        return 0;
    }
    std::u16string ClassName(platform::WindowHandle window) override
    {
        auto found = windows.find(window);
        return found == windows.end() ? u"" : found->second.className;
    }
    bool IsVisible(platform::WindowHandle window) override
    {
        auto found = windows.find(window);
        return found != windows.end() && found->second.visible;
    }
    platform::WindowHandle FindChild(platform::WindowHandle parent, platform::WindowHandle after,
                                     const std::u16string& className) override
    {
        // With after set to 0 the search starts at the first child. Otherwise searching turns true
        // only once after has been passed, so the match must come strictly after it.
        bool searching = after == 0;
        // windows[parent] inserts an empty entry for an unknown parent, which then has no children
        // to search.
        for (auto child : windows[parent].children) {
            if (searching && ClassName(child) == className)
                return child;
            searching = searching || child == after;
        }
        return 0;
    }
    int ToolbarHitTest(platform::WindowHandle window, platform::Point) override
    {
        // Only the toolbar answers hits; any other window reports -1, meaning no button.
        return window == toolbar ? buttonIndex : -1;
    }
    bool ToolbarButtonCommand(platform::WindowHandle, int index, int& command) override
    {
        // Only the index the test set has a command, so -1 or any other index fails.
        if (index != buttonIndex)
            return false;
        command = buttonCommand;
        return true;
    }
    bool ToolbarButtonRect(platform::WindowHandle, int command, platform::Rect& rect) override
    {
        // Fails when the test has turned rectangles off, or when another command is asked for.
        if (!answersRect || command != buttonCommand)
            return false;
        rect = buttonRect;
        return true;
    }
    void ToolbarPressButton(platform::WindowHandle, int command, bool pressed) override
    {
        presses.emplace_back(command, pressed);
    }
    platform::Rect WorkArea() override { return workArea; }
    int TrackPopupMenu(const platform::PopupMenuRequest& request) override
    {
        menus.push_back(request);
        // Records the request and returns the preset answer, so choice 1 gives the first item.
        return choice;
    }
    void OpenAddress(platform::WindowHandle, const std::u16string& address) override { opened.push_back(address); }
};

} // namespace quickpick_test
