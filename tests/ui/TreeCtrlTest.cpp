/*
 * Exercises CTreeCtrl in several settings: the tree a CDialog builds from EditorTemplate, item
 * insertion at first, last and after-sibling positions, expanding and clearing, the one icon
 * shared by all items, selection notifications routed through the dialog's OnSelChanged map, and a
 * dialog that builds the template's tree from its own subclass. Children reads back sibling order
 * so each test can compare whole lists. Each test owns a TempHome for as long as it runs.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/helpers/TempHome.h"
#include "tests/ui/TestTemplates.h"
#include "ui/CDialog.h"
#include "ui/CTreeCtrl.h"
#include "ui/ControlFactory.h"

namespace {

using namespace ui;
using namespace ui_test;

class TreeDlg : public CDialog {
public:
    // The default EditorTemplate supplies the tree at id 1000. Tree() dereferences the lookup
    // without a check, so it is only called after Create.
    explicit TreeDlg(const DialogTemplate& t = EditorTemplate()) : CDialog(t) {}
    CTreeCtrl& Tree() { return *GetDlgItemAs<CTreeCtrl>(1000); }
};

// The texts under an item (top level for null), in order.
std::vector<std::u16string> Children(const CTreeCtrl& tree, HTREEITEM parent)
{
    std::vector<std::u16string> texts;
    // Starts at the parent's first child, or at the root item when the parent is null, and steps
    // through next siblings until the handle is null.
    for (HTREEITEM item = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); item;
         item = tree.GetNextSiblingItem(item))
        texts.push_back(tree.GetItemText(item));
    return texts;
}

class TreeCtrlTest : public testing::Test {
protected:
    // This member is built before each test body and destroyed after it.
    testing_support::TempHome home_;
};

TEST_F(TreeCtrlTest, TheTemplatesTreeIsATreeControlWithItsStyles)
{
    TreeDlg dialog;
    dialog.Create(nullptr);
    CTreeCtrl& tree = dialog.Tree();
    EXPECT_TRUE(tree.isHeaderHidden());
    EXPECT_TRUE(tree.rootIsDecorated()) << "lines at root";
    EXPECT_EQ(tree.property("ctrlId").toInt(), 1000);
}

TEST_F(TreeCtrlTest, InsertFirstLastAndAfterASibling)
{
    CTreeCtrl tree;
    // The final true marks the item as having children before it has any; the next line checks
    // that as ShowIndicator.
    HTREEITEM root = tree.InsertItem(u"Orvanta", nullptr, CTreeCtrl::InsertAt::Last, true);
    EXPECT_EQ(root->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator) << "marked as having children";
    // Each name is inserted at First, so the order comes out reversed: a, then b, then c gives c,
    // b, a.
    for (const char16_t* name : {u"a", u"b", u"c"})
        tree.InsertItem(name, root, CTreeCtrl::InsertAt::First);
    EXPECT_EQ(Children(tree, root), (std::vector<std::u16string>{u"c", u"b", u"a"}));

    // c is the first child, so its next sibling is b, and b2 lands right after b: c, b, b2, a.
    HTREEITEM b = tree.GetNextSiblingItem(tree.GetChildItem(root));
    tree.InsertItem(u"b2", root, b);
    tree.InsertItem(u"z", root, CTreeCtrl::InsertAt::Last);
    tree.InsertItem(u"stranger", root, HTREEITEM(nullptr)); // no sibling named: last
    EXPECT_EQ(Children(tree, root), (std::vector<std::u16string>{u"c", u"b", u"b2", u"a", u"z", u"stranger"}));
    // A top-level item placed after root ends up second at the top level.
    tree.InsertItem(u"second top", nullptr, root);
    EXPECT_EQ(Children(tree, nullptr), (std::vector<std::u16string>{u"Orvanta", u"second top"}));

    EXPECT_FALSE(root->isExpanded());
    EXPECT_TRUE(tree.Expand(root));
    EXPECT_TRUE(root->isExpanded());
    // A null handle cannot be expanded and reports false.
    EXPECT_FALSE(tree.Expand(nullptr));

    // After clearing, the root and the selection are both null, and GetItemText on a null handle
    // yields an empty string.
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetRootItem(), nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(tree.GetItemText(nullptr), u"");
}

TEST_F(TreeCtrlTest, TheItemIconIsDrawnBeforeEveryItemPresentAndFuture)
{
    CTreeCtrl tree;
    HTREEITEM before = tree.InsertItem(u"before");
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    tree.SetItemIcon(QIcon(pixmap));
    // after is inserted as a child of before, so the icon set once must reach both existing items
    // and later ones, nested ones included.
    HTREEITEM after = tree.InsertItem(u"after", before);
    for (HTREEITEM item : {before, after})
        EXPECT_EQ(item->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(tree.iconSize(), QSize(16, 16));
}

TEST_F(TreeCtrlTest, SelectionChangesReachTheMessageMapWithTheSelectedText)
{
    TreeDlg dialog;
    dialog.Create(nullptr);
    CTreeCtrl& tree = dialog.Tree();
    std::vector<std::u16string> seen;
    // The handler reads the selection at notification time, so the text it records is whatever is
    // selected after the change.
    dialog.OnSelChanged(1000, [&] { seen.push_back(tree.GetItemText(tree.GetSelectedItem())); });
    HTREEITEM root = tree.InsertItem(u"Orvanta", nullptr, CTreeCtrl::InsertAt::Last, true);
    HTREEITEM site = tree.InsertItem(u"mail", root, CTreeCtrl::InsertAt::First);
    tree.Expand(root);
    EXPECT_TRUE(tree.SelectItem(site));
    EXPECT_TRUE(tree.SelectItem(root));
    // SelectItem still returns true, but the selection does not change, so seen gains no entry.
    EXPECT_TRUE(tree.SelectItem(root)) << "no change, no notification";
    // Clearing drops the selection, which is the third notification; by then nothing is selected,
    // so the recorded text is empty.
    tree.DeleteAllItems();
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"mail", u"Orvanta", u""}));
}

// A dialog may make a template control of its own class, as the editor does for its tree kit.
class OwnTree : public CTreeCtrl {
    Q_OBJECT
public:
    using CTreeCtrl::CTreeCtrl;
};

class OwnTreeDlg : public TreeDlg {
protected:
    // Any id other than 1000 falls back to the base factory. The test below expects the OwnTree
    // returned here to still show the template's styles, its mapped rectangle and its selection
    // notifications.
    QWidget* CreateDlgItem(const ControlTemplate& control) override
    {
        if (control.id != 1000)
            return TreeDlg::CreateDlgItem(control);
        auto* tree = new OwnTree(this);
        TagControl(*tree, control);
        return tree;
    }
};

TEST_F(TreeCtrlTest, ADialogMakesATemplateControlOfItsOwnClass)
{
    OwnTreeDlg dialog;
    dialog.Create(nullptr);
    auto* tree = dialog.GetDlgItemAs<OwnTree>(1000);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isHeaderHidden());
    EXPECT_TRUE(tree->rootIsDecorated());
    // The template's rectangle for the tree, converted from dialog units by the dialog itself.
    EXPECT_EQ(tree->geometry(), dialog.MapDialogRect(7, 11, 106, 181));
    int changes = 0;
    dialog.OnSelChanged(1000, [&] { ++changes; });
    // With no parent given, the item goes in at the top level; selecting it is a change, so the
    // handler runs once.
    tree->SelectItem(tree->InsertItem(u"a"));
    EXPECT_EQ(changes, 1);
}

} // namespace

#include "TreeCtrlTest.moc"
