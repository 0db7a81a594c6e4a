/*
 * Filters the events of the tree and its viewport. A context menu over a site item opens a
 * two-action menu, and Ctrl+B or Ctrl+C copies the current item's user name or password. Each copy
 * reads the field through the reader, wipes its local value on exit, and hands it to the clipboard
 * with the configured clear delay.
 */
#include "editor/SiteCopyMenu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

#include "core/ClipboardSetting.h"
#include "platform/Secure.h"

namespace {

// Ctrl+B and Ctrl+C; any other modifier makes it another key.
bool IsCopyKey(const QKeyEvent& key, SiteCopyMenu::Field& field)
{
    // The keypad flag is masked out, so only Ctrl alone passes; Ctrl with Shift or Alt fails the
    // equality.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    if (key.key() == Qt::Key_B)
        field = SiteCopyMenu::Field::UserName;
    else if (key.key() == Qt::Key_C)
        field = SiteCopyMenu::Field::Password;
    else
        return false;
    return true;
}

} // namespace

SiteCopyMenu::SiteCopyMenu(ui::CTreeCtrl& tree, FieldReader reader) : tree_(tree), reader_(std::move(reader))
{
    // The menu key reaches the tree, a right click its viewport.
    tree_.installEventFilter(this);
    tree_.viewport()->installEventFilter(this);
}

SiteCopyMenu::~SiteCopyMenu()
{
    tree_.removeEventFilter(this);
    if (QWidget* viewport = tree_.viewport())
        viewport->removeEventFilter(this);
}

bool SiteCopyMenu::Copy(ui::HTREEITEM item, Field field)
{
    if (!item)
        return false;
    std::u16string value;
    // Wipes value on every return, including after a failed read.
    ScopedWipe wipe(value);
    if (!reader_(item, field, value))
        return false;
    return clipboard_.Copy(value, ClipboardSetting::ClearSeconds());
}

bool SiteCopyMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        ui::HTREEITEM item = nullptr;
        QPoint global;
        // Only a mouse event on the viewport has a position to hit-test; the menu key falls back
        // to the current item, centred on its rectangle.
        if (menuEvent->reason() == QContextMenuEvent::Mouse && watched == tree_.viewport()) {
            item = tree_.itemAt(menuEvent->pos());
            global = menuEvent->globalPos();
        } else {
            item = tree_.currentItem();
            if (item)
                global = tree_.viewport()->mapToGlobal(tree_.visualItemRect(item).center());
        }
        std::u16string probe;
        // The user name read only tests whether the item is a site, and its value is wiped at
        // once.
        const bool site = item && reader_(item, Field::UserName, probe);
        SecureWipe(probe);
        if (site)
            ShowMenu(item, global);
        return true; // the root and the empty area have no menu
    }
    if (watched != &tree_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    Field field = Field::Password;
    if (!IsCopyKey(*key, field))
        return false;
    // Taken before any shortcut of the window and before the tree's own copy of the item's text.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override stops shortcut handling for the key, so the KeyPress that follows
        // reaches this filter and does the copy.
        key->accept();
        return true;
    }
    static_cast<void>(Copy(tree_.currentItem(), field));
    return true;
}

void SiteCopyMenu::ShowMenu(ui::HTREEITEM item, const QPoint& global)
{
    QMenu menu(&tree_);
    QAction* user = menu.addAction(QString::fromStdU16String(kCopyUserName));
    user->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    QAction* password = menu.addAction(QString::fromStdU16String(kCopyPassword));
    password->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // Non-null only while exec runs its modal loop, so OpenMenu reports the menu just then.
    openMenu_ = &menu;
    QAction* chosen = menu.exec(global);
    openMenu_ = nullptr;
    if (chosen == user)
        static_cast<void>(Copy(item, Field::UserName));
    else if (chosen == password)
        static_cast<void>(Copy(item, Field::Password));
}
