#pragma once
// Copying a site's user name or password from the editor's tree: a context menu on a site item (right click or
// the menu key) with "Copy User Name" and "Copy Password", and the same as Ctrl+B and Ctrl+C while the tree has
// the keyboard. The root item, which is no site, has no menu. Copies clear themselves (platform::SecretClipboard)
// after the user's delay and when the editor ends.
#include <QObject>
#include <functional>
#include <string>

#include "platform/qt/SecretClipboard.h"
#include "ui/CTreeCtrl.h"

class QMenu;

class SiteCopyMenu : public QObject {
    Q_OBJECT
public:
    enum class Field { UserName, Password };
    // The field of the site shown by `item`; false for the root and for an item that is no site.
    using FieldReader = std::function<bool(ui::HTREEITEM item, Field field, std::u16string& value)>;

    static constexpr const char16_t* kCopyUserName = u"Copy User Name";
    static constexpr const char16_t* kCopyPassword = u"Copy Password";

    SiteCopyMenu(ui::CTreeCtrl& tree, FieldReader reader);
    ~SiteCopyMenu() override;

    // Copies the field of `item`; false (nothing copied) for an item that is no site or when copying failed.
    bool Copy(ui::HTREEITEM item, Field field);
    platform::SecretClipboard& Clipboard() { return clipboard_; }
    // The menu while it is open (for tests), else null.
    QMenu* OpenMenu() const { return openMenu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMenu(ui::HTREEITEM item, const QPoint& global);

    ui::CTreeCtrl& tree_;
    FieldReader reader_;
    platform::SecretClipboard clipboard_;
    QMenu* openMenu_ = nullptr;
};
