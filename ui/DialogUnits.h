#pragma once
// Dialog units to pixels: the base units come from the dialog font's own metrics, so a template laid out for
// one font keeps its proportions in another.
#include <QFont>
#include <QRect>
#include <string>

namespace ui {

class DialogUnits {
public:
    DialogUnits(const std::u16string& fontName, int pointSize);

    // "MS Shell Dlg" and its relatives become a close sans font; any other family is asked for by name.
    static QFont DialogFont(const std::u16string& fontName, int pointSize);

    const QFont& Font() const { return font_; }
    int BaseX() const { return baseX_; } // average width of "A".."Z" "a".."z", rounded
    int BaseY() const { return baseY_; } // font height

    int X(int du) const;
    int Y(int du) const;
    // Each of position and size converted on its own, as controls are created from a template.
    QRect Map(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }

private:
    QFont font_;
    int baseX_ = 0;
    int baseY_ = 0;
};

} // namespace ui
