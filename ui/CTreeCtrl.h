#pragma once
// The tree control of the dialog framework ("SysTreeView32"): items by handle, inserted under a parent after a
// given sibling, one icon drawn before every item. The selection-changed notification reaches the dialog's
// message map (CDialog::OnSelChanged). A tree kit derives its own drawing from it.
#include <QIcon>
#include <QTreeWidget>
#include <cstdint>
#include <string>

namespace ui {

using HTREEITEM = QTreeWidgetItem*;

class CTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Where an item goes among its siblings, when no sibling is named.
    enum class InsertAt { First, Last };

    explicit CTreeCtrl(QWidget* parent = nullptr);
    ~CTreeCtrl() override;

    // The template's tree styles (TVS_HASBUTTONS, TVS_HASLINES, TVS_LINESATROOT).
    void ApplyStyle(std::uint32_t style);

    void DeleteAllItems();
    // parent null: a top-level item. hasChildren shows the expand button before the item has children.
    HTREEITEM InsertItem(const std::u16string& text, HTREEITEM parent = nullptr, InsertAt where = InsertAt::Last,
                         bool hasChildren = false);
    // After the sibling insertAfter, which must be a child of parent (else the item goes last).
    HTREEITEM InsertItem(const std::u16string& text, HTREEITEM parent, HTREEITEM insertAfter, bool hasChildren = false);
    bool Expand(HTREEITEM item);
    HTREEITEM GetSelectedItem() const;
    bool SelectItem(HTREEITEM item); // null clears the selection; notifies as a user's choice does
    std::u16string GetItemText(HTREEITEM item) const;

    // Walking the tree: the first top-level item, an item's first child, the next sibling (null at the end).
    HTREEITEM GetRootItem() const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;

    // The icon drawn before every item, present and future.
    void SetItemIcon(const QIcon& icon);
    const QIcon& ItemIcon() const { return itemIcon_; }

private:
    HTREEITEM Place(HTREEITEM item, HTREEITEM parent, int index, bool hasChildren);

    QIcon itemIcon_;
};

} // namespace ui
