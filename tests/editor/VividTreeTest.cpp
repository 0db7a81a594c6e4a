/*
 * Checks how VividTree paints: a background gradient pinned to the visible area at every size and
 * scroll position, a dark filled selection bar that stays when focus is gone, and rows with room
 * around their text. Fill builds one expanded root with numbered sites, Drawn grabs the viewport
 * once painting has run, and Distance compares pixel colours with a small tolerance.
 */
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "ui/VividTree.h"

namespace {

using ui::CTreeCtrl;
using ui::VividTree;

// The viewport as drawn, in the viewport's own coordinates.
QImage Drawn(VividTree& tree)
{
    // Pending paint events must run first, or the grab can show an image from before the last
    // change.
    QApplication::processEvents();
    return tree.viewport()->grab().toImage();
}

int Distance(const QColor& a, const QColor& b)
{
    // Sum of channel differences: (10,20,30) against (12,18,30) gives 4, below the tests' limit of
    // 12.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// A tree of `count` sites under one root, expanded, shown at the given size.
void Fill(VividTree& tree, int count, QSize size)
{
    tree.resize(size);
    ui::HTREEITEM root = tree.InsertItem(u"Orvanta", nullptr, CTreeCtrl::InsertAt::Last, true);
    for (int i = 0; i < count; ++i)
        tree.InsertItem(u"site " + QString::number(i).toStdU16String(), root, CTreeCtrl::InsertAt::First);
    tree.Expand(root);
    tree.show();
}

TEST(VividTreeTest, GradientSpansTheVisibleAreaAtAnySizeAndAfterScrolling)
{
    // Tall, wide and tiny viewports; 200 rows overflow each of them, so the scroll bar has room to
    // move.
    for (const QSize size : {QSize(160, 360), QSize(420, 90), QSize(60, 40)}) {
        SCOPED_TRACE(size.width());
        VividTree tree;
        Fill(tree, 200, size);
        QImage image = Drawn(tree);
        const int right = image.width() - 2; // beyond the text of the rows
        EXPECT_LT(Distance(image.pixelColor(right, 1), tree.GradientTop()), 12);
        EXPECT_LT(Distance(image.pixelColor(right, image.height() - 2), tree.GradientBottom()), 12);

        // Mid-scroll, a gradient drawn in content coordinates would show a middle colour at the
        // top edge.
        tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum() / 2);
        image = Drawn(tree);
        EXPECT_LT(Distance(image.pixelColor(right, 1), tree.GradientTop()), 12) << "fixed to the visible area";
        EXPECT_LT(Distance(image.pixelColor(right, image.height() - 2), tree.GradientBottom()), 12);
    }
}

TEST(VividTreeTest, SelectionIsAFilledBarAlsoWithoutFocus)
{
    VividTree tree;
    Fill(tree, 5, QSize(200, 200));
    ui::HTREEITEM site = tree.GetChildItem(tree.GetRootItem());
    ASSERT_TRUE(tree.SelectItem(site));
    tree.clearFocus();
    const QRect row = tree.visualItemRect(site);
    const QImage image = Drawn(tree);
    const QColor inBar = image.pixelColor(row.right() - 4, row.center().y());
    EXPECT_LT(inBar.lightness(), 110) << "a dark bar under light text";
    const QRect other = tree.visualItemRect(tree.GetNextSiblingItem(site));
    // The next row stays light, so the dark pixel comes from the selection and not the background.
    EXPECT_GT(image.pixelColor(other.right() - 4, other.center().y()).lightness(), 200);
}

TEST(VividTreeTest, RowsLeaveRoomAroundTheText)
{
    VividTree tree;
    Fill(tree, 3, QSize(200, 200));
    const QRect row = tree.visualItemRect(tree.GetChildItem(tree.GetRootItem()));
    EXPECT_GE(row.height(), tree.fontMetrics().height() + 4);
    EXPECT_GE(row.height(), 18) << "room for the 16-pixel item icon";
}

} // namespace
