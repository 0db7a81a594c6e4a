/*
 * A single-column tree without a header, whose item handles are QTreeWidgetItem pointers. Both
 * InsertItem forms work out an index among the siblings and leave the rest to Place. Place adds
 * the child indicator and the shared item icon, then inserts the item. The walking methods return
 * null past the end, because Qt's lookups give null when an index is out of range.
 */
#include "ui/CTreeCtrl.h"

#include "ui/DialogTemplate.h"

namespace ui {

namespace {
constexpr int kItemIconSize = 16;
} // namespace

CTreeCtrl::CTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(kItemIconSize, kItemIconSize));
}

CTreeCtrl::~CTreeCtrl() = default;

void CTreeCtrl::ApplyStyle(std::uint32_t style)
{
    // Either style shows the root decoration; TVS_HASLINES alone changes nothing here.
    setRootIsDecorated(style & (TVS_LINESATROOT | TVS_HASBUTTONS));
}

void CTreeCtrl::DeleteAllItems()
{
    clear();
}

HTREEITEM CTreeCtrl::InsertItem(const std::u16string& text, HTREEITEM parent, InsertAt where, bool hasChildren)
{
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdU16String(text)));
    const int count = parent ? parent->childCount() : topLevelItemCount();
    // Last appends at the current count and First inserts at 0.
    return Place(item, parent, where == InsertAt::First ? 0 : count, hasChildren);
}

HTREEITEM CTreeCtrl::InsertItem(const std::u16string& text, HTREEITEM parent, HTREEITEM insertAfter, bool hasChildren)
{
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdU16String(text)));
    // indexOfChild gives -1 for a null or foreign sibling, and both cases append. Example: after
    // the second of three siblings (index 1), the item goes to index 2.
    int index = parent ? parent->indexOfChild(insertAfter) : indexOfTopLevelItem(insertAfter);
    if (!insertAfter || index < 0)
        index = parent ? parent->childCount() : topLevelItemCount();
    else
        ++index;
    return Place(item, parent, index, hasChildren);
}

HTREEITEM CTreeCtrl::Place(HTREEITEM item, HTREEITEM parent, int index, bool hasChildren)
{
    if (hasChildren)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    // A null itemIcon_ leaves the item without an icon.
    if (!itemIcon_.isNull())
        item->setIcon(0, itemIcon_);
    if (parent)
        parent->insertChild(index, item);
    else
        insertTopLevelItem(index, item);
    return item;
}

bool CTreeCtrl::Expand(HTREEITEM item)
{
    if (!item)
        return false;
    item->setExpanded(true);
    return true;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const
{
    return currentItem();
}

bool CTreeCtrl::SelectItem(HTREEITEM item)
{
    setCurrentItem(item);
    // A null item clears the current item and returns true.
    return currentItem() == item;
}

std::u16string CTreeCtrl::GetItemText(HTREEITEM item) const
{
    return item ? item->text(0).toStdU16String() : std::u16string();
}

HTREEITEM CTreeCtrl::GetRootItem() const
{
    // Null on an empty tree.
    return topLevelItem(0);
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const
{
    return item ? item->child(0) : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const
{
    if (!item)
        return nullptr;
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    // After the last sibling, index + 1 is out of range and the result is null.
    return parent ? parent->child(index + 1) : topLevelItem(index + 1);
}

void CTreeCtrl::SetItemIcon(const QIcon& icon)
{
    itemIcon_ = icon;
    // Items already in the tree get the icon too, not only the ones inserted later.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setIcon(0, icon);
}

} // namespace ui
