#include "ui/VividTree.h"

#include <algorithm>

#include <QLinearGradient>

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace ui {

namespace {

const QColor kTop("#FBFCFE"), kBottom("#D6E3F0"), kText("#1B2733"), kSelectionTop("#3A6EA5"),
    kSelectionBottom("#264D78"), kSelectionEdge("#1E3A5F"), kSelectedText("#FFFFFF"), kHover("#FFFFFF");
constexpr int kRowPadding = 6; // pixels added to the font's line height: rows that do not crowd each other
constexpr qreal kBarRadius = 4.0;

// Rows over the gradient: no background of their own, a rounded bar for the selection (also without focus),
// a faint light bar under the pointer.
class VividDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const bool selected = item.state & QStyle::State_Selected;
        const QRectF bar = QRectF(item.rect).adjusted(0.5, 1.5, -1.5, -1.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected) {
            QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
            fill.setColorAt(0, kSelectionTop);
            fill.setColorAt(1, kSelectionBottom);
            painter->setPen(QPen(kSelectionEdge, 1.0));
            painter->setBrush(fill);
            painter->drawRoundedRect(bar, kBarRadius, kBarRadius);
        } else if (item.state & QStyle::State_MouseOver) {
            QColor hover = kHover;
            hover.setAlpha(150);
            painter->setPen(Qt::NoPen);
            painter->setBrush(hover);
            painter->drawRoundedRect(bar, kBarRadius, kBarRadius);
        }
        painter->restore();

        item.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        item.palette.setColor(QPalette::Text, selected ? kSelectedText : kText);
        item.backgroundBrush = Qt::NoBrush;
        item.rect.adjust(3, 0, -3, 0);
        QStyledItemDelegate::paint(painter, item, QModelIndex());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height()) + kRowPadding);
        size.setWidth(size.width() + 6);
        return size;
    }

protected:
    // The item's texts and icon come from the model as usual; the rest of the option is ours.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        if (index.isValid())
            QStyledItemDelegate::initStyleOption(option, index);
    }
};

} // namespace

VividTree::VividTree(QWidget* parent) : CTreeCtrl(parent), top_(kTop), bottom_(kBottom)
{
    setItemDelegate(new VividDelegate(this));
    // Every row has the same height: the view need not ask each of thousands of items for its size.
    setUniformRowHeights(true);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Text, kText);
        // The delegate draws the selection bar; the style must not fill the branch area beside it.
        colours.setColor(group, QPalette::Highlight, Qt::transparent);
        colours.setColor(group, QPalette::HighlightedText, kSelectedText);
    }
    setPalette(colours);
}

VividTree::~VividTree() = default;

void VividTree::SetGradient(const QColor& top, const QColor& bottom)
{
    top_ = top;
    bottom_ = bottom;
    viewport()->update();
}

void VividTree::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        const QRect area = viewport()->rect();
        QLinearGradient fill(area.topLeft(), area.bottomLeft());
        fill.setColorAt(0, top_);
        fill.setColorAt(1, bottom_);
        painter.fillRect(event->rect(), fill);
    }
    CTreeCtrl::paintEvent(event);
}

void VividTree::scrollContentsBy(int dx, int dy)
{
    CTreeCtrl::scrollContentsBy(dx, dy);
    viewport()->update();
}

} // namespace ui
