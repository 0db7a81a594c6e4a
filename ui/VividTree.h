#pragma once
// The gradient tree kit: the framework's tree control drawn over a soft vertical gradient that always spans
// the visible area, with a rounded, filled selection bar that stays clear when the tree loses the focus.
#include <QColor>

#include "ui/CTreeCtrl.h"

namespace ui {

class VividTree : public CTreeCtrl {
    Q_OBJECT
public:
    explicit VividTree(QWidget* parent = nullptr);
    ~VividTree() override;

    // The background runs from `top` at the upper edge of the visible area to `bottom` at its lower edge.
    void SetGradient(const QColor& top, const QColor& bottom);
    QColor GradientTop() const { return top_; }
    QColor GradientBottom() const { return bottom_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The gradient is fixed to the visible area, so a scroll repaints instead of shifting the old pixels.
    void scrollContentsBy(int dx, int dy) override;

private:
    QColor top_;
    QColor bottom_;
};

} // namespace ui
