/*
 * Shared drawing helpers for the art generators. Render gives a transparent, antialiased square
 * and scales the painter so each drawing works in its own grid units. The shield functions build
 * one outline on the 64-unit grid, map it into other boxes and fill it with a gradient and teal
 * rim. Save and SaveDesktopIcons write results and report failures without stopping.
 */
#include "ArtKit.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

namespace artkit {

QImage Render(int size, double grid, const Drawing& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // With size 32 and grid 64 the scale is 0.5, so grid point 64 lands on pixel 32.
    p.scale(size / grid, size / grid);
    draw(p);
    p.end();
    return image;
}

QPainterPath ShieldPath()
{
    QPainterPath shield;
    shield.moveTo(32, 3);
    shield.cubicTo(40, 7, 48, 9, 55, 9);
    shield.lineTo(55, 30);
    shield.cubicTo(55, 46, 44, 55, 32, 61);
    shield.cubicTo(20, 55, 9, 46, 9, 30);
    shield.lineTo(9, 9);
    shield.cubicTo(16, 9, 24, 7, 32, 3);
    shield.closeSubpath();
    return shield;
}

QPainterPath ShieldPath(const QRectF& box)
{
    // The steps apply to points last to first: the outline's outer corner (9, 3) moves to the
    // origin, its 46 x 58 extent (55-9, 61-3) is scaled to the box, then moved to the box's
    // top-left.
    QTransform t;
    t.translate(box.left(), box.top());
    t.scale(box.width() / 46, box.height() / 58);
    t.translate(-9, -3);
    return t.map(ShieldPath());
}

void DrawShield(QPainter& p, const QColor& top, const QColor& bottom)
{
    QLinearGradient body(0, 3, 0, 61);
    body.setColorAt(0, top);
    body.setColorAt(1, bottom);
    p.setPen(QPen(kTeal, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(body);
    p.drawPath(ShieldPath());
}

void DrawSmallShield(QPainter& p)
{
    QLinearGradient body(0, 0.5, 0, 15.5);
    body.setColorAt(0, kLightBlue);
    body.setColorAt(1, kDeepBlue);
    p.setPen(QPen(kTeal, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(body);
    p.drawPath(ShieldPath(QRectF(1.5, 0.5, 13, 15)));
}

QBrush GoldBrush(double top, double bottom, int lighter, int darker)
{
    QLinearGradient gold(0, top, 0, bottom);
    gold.setColorAt(0, kGold.lighter(lighter));
    gold.setColorAt(1, kGold.darker(darker));
    return gold;
}

QPainterPath KeyholePath(const QPointF& centre, double radius, const QPolygonF& stem)
{
    QPainterPath hole;
    hole.addEllipse(centre, radius, radius);
    QPainterPath stemPath;
    stemPath.addPolygon(stem);
    stemPath.closeSubpath();
    return hole.united(stemPath);
}

bool Save(const QImage& image, const QString& path, const char* format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path, format))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

bool SaveDesktopIcons(const QString& setupIcons, const QString& program, const std::function<QImage(int size)>& draw)
{
    bool ok = true;
    for (int size : {16, 32, 48, 64}) {
        const QString path =
            QStringLiteral("%1/%2x%2/org.orvanta.%3.png").arg(setupIcons, QString::number(size), program);
        // Save comes before `&& ok`, so the later sizes are still written after one fails.
        ok = Save(draw(size), path) && ok;
    }
    return ok;
}

} // namespace artkit
