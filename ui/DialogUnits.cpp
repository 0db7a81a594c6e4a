/*
 * Converts dialog units to pixels for one font: DialogFont chooses the family, the constructor
 * measures that font once for a horizontal base (average letter width) and a vertical base (line
 * height), and X and Y scale by a quarter and an eighth of those bases.
 */
#include "ui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace ui {

namespace {

// round(value * base / divisor), halves away from zero.
int MulDiv(int value, int base, int divisor)
{
    const long long product = static_cast<long long>(value) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}

bool IsShellDialogFont(const QString& family)
{
    for (const char* name : {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif", "Tahoma", "Microsoft Sans Serif"})
        if (family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QFont DialogUnits::DialogFont(const std::u16string& fontName, int pointSize)
{
    const QString family = QString::fromStdU16String(fontName);
    QFont font;
    if (family.isEmpty() || IsShellDialogFont(family))
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"), QStringLiteral("Arimo"),
                          QStringLiteral("DejaVu Sans")});
    else
        font.setFamilies({family});
    font.setStyleHint(QFont::SansSerif);
    // A zero or negative size falls back to 8 points.
    font.setPointSize(pointSize > 0 ? pointSize : 8);
    return font;
}

DialogUnits::DialogUnits(const std::u16string& fontName, int pointSize) : font_(DialogFont(fontName, pointSize))
{
    const QFontMetrics metrics(font_);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average width of the 52 letters, rounded to nearest: a total of 338 gives (338+26)/52 =
    // 7.
    baseX_ = (width + 26) / 52;
    baseY_ = metrics.height();
}

int DialogUnits::X(int du) const
{
    // Four dialog units per base width: 10 units at base 7 give (70+2)/4 = 18 pixels.
    return MulDiv(du, baseX_, 4);
}

int DialogUnits::Y(int du) const
{
    return MulDiv(du, baseY_, 8);
}

} // namespace ui
