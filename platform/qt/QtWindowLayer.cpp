/*
 * Gives the window layer's calls on Qt widgets, with a window handle being a widget's address.
 * Each call turns its handle back into a widget by searching the application's live widgets, and
 * answers with 0, an empty result or false when there is none or when only a core application
 * runs. Toolbar buttons are addressed by the position of their action, which serves as both index
 * and command. Rectangles are returned with exclusive right and bottom edges.
 */
#include "platform/qt/QtWindowLayer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QProxyStyle>
#include <QScreen>
#include <QToolBar>
#include <QVariant>
#include <QWidget>

#include "platform/Process.h"

namespace platform {

namespace {

// A QCoreApplication without widgets makes every call below answer with nothing.
bool HaveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

WindowHandle ToHandle(const QWidget* widget)
{
    return reinterpret_cast<WindowHandle>(widget);
}

// Looks the handle up among live widgets rather than casting it back, so a handle whose widget is
// gone gives nullptr; the cost grows with the number of widgets.
QWidget* ToWidget(WindowHandle handle)
{
    if (handle == 0 || !HaveWidgets())
        return nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (ToHandle(widget) == handle)
            return widget;
    }
    return nullptr;
}

// Actions, layouts and other non-widget children are skipped; the order of children() is what
// FirstChild and NextSibling walk.
QList<QWidget*> ChildWidgets(const QWidget* parent)
{
    QList<QWidget*> widgets;
    for (QObject* child : parent->children()) {
        if (child->isWidgetType())
            widgets.push_back(static_cast<QWidget*>(child));
    }
    return widgets;
}

// A window kit's class name: the "windowClass" property when the program set one, else the Qt class.
QString ClassOf(const QWidget* widget)
{
    const QVariant named = widget->property("windowClass");
    return named.isValid() ? named.toString() : QString::fromLatin1(widget->metaObject()->className());
}

// The command is the action's position, so a negative one or one past the last action gives
// nullptr.
QAction* ToolbarAction(WindowHandle toolbar, int command)
{
    auto* bar = qobject_cast<QToolBar*>(ToWidget(toolbar));
    if (!bar || command < 0 || command >= bar->actions().size())
        return nullptr;
    return bar->actions().at(command);
}

// A long menu stays one column that scrolls, rather than spreading in columns across the screen.
class ScrollingMenuStyle final : public QProxyStyle {
public:
    // Returning 1 for SH_Menu_Scrollable alone leaves every other hint to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

Point QtWindowLayer::CursorPos()
{
    if (!HaveWidgets())
        return {};
    const QPoint pos = QCursor::pos();
    return {pos.x(), pos.y()};
}

WindowHandle QtWindowLayer::WindowFromPoint(Point screen)
{
    if (!HaveWidgets())
        return 0;
    // With no widget under the point, widgetAt gives nullptr, the loop does not run and the handle
    // is 0.
    QWidget* widget = QApplication::widgetAt(QPoint(screen.x, screen.y));
    // A toolbar's buttons are widgets of their own in Qt but parts of the toolbar window for our callers.
    for (QWidget* up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<QToolBar*>(up))
            return ToHandle(up);
    }
    return ToHandle(widget);
}

Point QtWindowLayer::ScreenToClient(WindowHandle window, Point screen)
{
    QWidget* widget = ToWidget(window);
    // A handle with no widget leaves the point unchanged rather than failing.
    const QPoint local = widget ? widget->mapFromGlobal(QPoint(screen.x, screen.y)) : QPoint(screen.x, screen.y);
    return {local.x(), local.y()};
}

Point QtWindowLayer::ClientToScreen(WindowHandle window, Point client)
{
    QWidget* widget = ToWidget(window);
    const QPoint global = widget ? widget->mapToGlobal(QPoint(client.x, client.y)) : QPoint(client.x, client.y);
    return {global.x(), global.y()};
}

WindowHandle QtWindowLayer::FirstChild(WindowHandle window)
{
    QWidget* widget = ToWidget(window);
    if (!widget)
        return 0;
    const auto children = ChildWidgets(widget);
    return children.isEmpty() ? 0 : ToHandle(children.front());
}

WindowHandle QtWindowLayer::NextSibling(WindowHandle window)
{
    QWidget* widget = ToWidget(window);
    if (!widget || !widget->parentWidget())
        return 0;
    const auto siblings = ChildWidgets(widget->parentWidget());
    const auto at = siblings.indexOf(widget);
    // For three siblings, the one at position 2 is the last and gives 0.
    return at >= 0 && at + 1 < siblings.size() ? ToHandle(siblings.at(at + 1)) : 0;
}

std::u16string QtWindowLayer::ClassName(WindowHandle window)
{
    QWidget* widget = ToWidget(window);
    return widget ? ClassOf(widget).toStdU16String() : std::u16string();
}

bool QtWindowLayer::IsVisible(WindowHandle window)
{
    QWidget* widget = ToWidget(window);
    return widget && widget->isVisible();
}

WindowHandle QtWindowLayer::FindChild(WindowHandle parent, WindowHandle after, const std::u16string& className)
{
    QWidget* widget = ToWidget(parent);
    if (!widget)
        return 0;
    const QString wanted = QString::fromStdU16String(className);
    // With after 0, the first child of the class matches; otherwise only children after `after`
    // are tested, so an `after` that is not a child of `parent` gives 0.
    bool searching = after == 0;
    for (QWidget* child : ChildWidgets(widget)) {
        if (searching && ClassOf(child) == wanted)
            return ToHandle(child);
        if (ToHandle(child) == after)
            searching = true;
    }
    return 0;
}

// A Qt toolbar's button index is its action's position, and that position is also its command.
int QtWindowLayer::ToolbarHitTest(WindowHandle toolbar, Point client)
{
    auto* bar = qobject_cast<QToolBar*>(ToWidget(toolbar));
    QAction* action = bar ? bar->actionAt(QPoint(client.x, client.y)) : nullptr;
    return action ? static_cast<int>(bar->actions().indexOf(action)) : -1;
}

bool QtWindowLayer::ToolbarButtonCommand(WindowHandle toolbar, int index, int& command)
{
    if (!ToolbarAction(toolbar, index))
        return false;
    command = index;
    return true;
}

bool QtWindowLayer::ToolbarButtonRect(WindowHandle toolbar, int command, Rect& client)
{
    QAction* action = ToolbarAction(toolbar, command);
    if (!action)
        return false;
    // An empty geometry gives false rather than a zero rectangle.
    const QRect geometry = qobject_cast<QToolBar*>(ToWidget(toolbar))->actionGeometry(action);
    if (geometry.isEmpty())
        return false;
    // Right and bottom are exclusive: left 10 and width 20 give right 30, where QRect::right()
    // would give 29.
    client = {geometry.left(), geometry.top(), geometry.left() + geometry.width(), geometry.top() + geometry.height()};
    return true;
}

void QtWindowLayer::ToolbarPressButton(WindowHandle toolbar, int command, bool pressed)
{
    if (QAction* action = ToolbarAction(toolbar, command)) {
        auto* bar = qobject_cast<QToolBar*>(ToWidget(toolbar));
        // Only actions shown by a button can be pressed; any other widget for the action is left
        // alone.
        if (auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(action)))
            button->setDown(pressed);
    }
}

Rect QtWindowLayer::WorkArea()
{
    const QScreen* screen = HaveWidgets() ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return {};
    const QRect area = screen->availableGeometry();
    // Exclusive edges as in ToolbarButtonRect; the primary screen's area without panels.
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

int QtWindowLayer::TrackPopupMenu(const PopupMenuRequest& request)
{
    if (!HaveWidgets())
        return 0;
    // The style is declared before the menu so that it is destroyed after it, never while the menu
    // still uses it.
    ScrollingMenuStyle style;
    QMenu menu;
    menu.setStyle(&style);
    for (std::size_t i = 0; i < request.items.size(); ++i) {
        // "&" in a name is the name's own character, not a mnemonic mark.
        QString text = QString::fromStdU16String(request.items[i]);
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        // Data is the position plus one, so the third item returns 3 and 0 stays free for no
        // choice.
        menu.addAction(text)->setData(static_cast<int>(i + 1));
    }
    // An empty menu still shows, as an empty box that closes like any menu: Qt would open it with no size, so
    // that it could not be seen while it holds the pointer and the keyboard.
    if (request.items.empty()) {
        const int line = menu.fontMetrics().height();
        // Six lines wide and half a line high, so the box has a size of its own font.
        menu.setMinimumSize(line * 6, line / 2);
    }
    QPoint at(request.point.x, request.point.y);
    if (request.rightAligned)
        at.rx() -= menu.sizeHint().width();
    const QAction* chosen = menu.exec(at);
    // Escape or a click outside gives no action, and so 0.
    return chosen ? chosen->data().toInt() : 0;
}

void QtWindowLayer::OpenAddress(WindowHandle, const std::u16string& address)
{
    // As with the system's handler, the result is not looked at.
    static_cast<void>(platform::OpenAddress(address));
}

} // namespace platform
