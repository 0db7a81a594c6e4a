// What the artwork generators share: the suite's colours, the shield its icons stand in, a canvas to draw on,
// the keyhole path and saving with an error message.
#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <functional>

class QPainter;

namespace artkit {

inline const QColor kDeepBlue(0x1E, 0x3A, 0x5F), kLightBlue(0x2F, 0x5D, 0x8A), kTeal(0x2A, 0x9D, 0x8F);
inline const QColor kGold(0xE9, 0xC4, 0x6A), kDarkGold(0xB8, 0x92, 0x3A);
inline const QColor kSurface(0xF4, 0xF6, 0xF8), kGrey(0xC9, 0xD1, 0xD9), kText(0x1B, 0x1F, 0x24);
inline const QColor kWhite(0xFF, 0xFF, 0xFF);

using Drawing = std::function<void(QPainter&)>;

// A transparent, antialiased square of `size` pixels; `draw` works on a grid of `grid` units across it.
QImage Render(int size, double grid, const Drawing& draw);

// The suite's shield on the 64 x 64 grid of the program icons.
QPainterPath ShieldPath();
// The same outline stretched over `box` (its outermost points).
QPainterPath ShieldPath(const QRectF& box);
// The shield with its teal rim, filled from `top` to `bottom`.
void DrawShield(QPainter& p, const QColor& top = kLightBlue, const QColor& bottom = kDeepBlue);
// The shield for the small icon sizes, on a 16 x 16 grid: wider, so the picture inside keeps room, with a rim of one
// grid unit whose straight sides lie on whole pixels.
void DrawSmallShield(QPainter& p);

// A gold fill running down from `top` to `bottom`, light to deep by the given lighter/darker factors.
QBrush GoldBrush(double top, double bottom, int lighter = 112, int darker = 108);

// A round hole joined with a stem polygon (given in drawing order) into one keyhole outline.
QPainterPath KeyholePath(const QPointF& centre, double radius, const QPolygonF& stem);

// Writes `image` (creating the folder), or says on stderr which file could not be written.
[[nodiscard]] bool Save(const QImage& image, const QString& path, const char* format = "PNG");

// Draws a program's desktop icon at each size the installation puts into the hicolor theme (16, 32, 48 and 64
// pixels) and saves them below setup/icons as "<N>x<N>/org.orvanta.<program>.png".
[[nodiscard]] bool SaveDesktopIcons(const QString& setupIcons, const QString& program,
                                    const std::function<QImage(int size)>& draw);

} // namespace artkit
