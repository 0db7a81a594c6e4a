// Draws the toolbar button's icons: 201, the suite's shield with a short list of sites and a pointer (the
// button's look), and 202, the same brighter with a glow (its hot look under the mouse); each at 48, 32 and 16
// pixels. Usage: button_art <toolbarbutton/icons> [preview folder]
#include "ArtKit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>

namespace {

using namespace artkit;

void DrawButtonShield(QPainter& p, bool hot)
{
    if (hot) {
        QRadialGradient glow(32, 32, 32);
        QColor inner = kGold;
        inner.setAlpha(150);
        QColor outer = kGold;
        outer.setAlpha(0);
        glow.setColorAt(0.6, inner);
        glow.setColorAt(1.0, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(QPointF(32, 32), 32, 32);
    }
    DrawShield(p, hot ? kLightBlue.lighter(125) : kLightBlue, hot ? kDeepBlue.lighter(125) : kDeepBlue);
}

// Three site lines, the first one picked out in gold, and a small down-pointing triangle: "a list to pick from".
void DrawList(QPainter& p, int size, bool hot)
{
    const bool tiny = size <= 16;
    const double line = tiny ? 6.0 : 4.5;
    const double top = tiny ? 18 : 17;
    const double step = tiny ? 11 : 9;
    const int lines = tiny ? 2 : 3;
    for (int i = 0; i < lines; ++i) {
        const double y = top + i * step;
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? (hot ? kGold.lighter(115) : kGold) : kWhite);
        p.drawEllipse(QPointF(20, y), line * 0.6, line * 0.6);
        p.drawRoundedRect(QRectF(26, y - line / 2, 20, line), line / 2, line / 2);
    }
    QPainterPath arrow;
    const double y = top + lines * step - (tiny ? 2 : 1);
    arrow.moveTo(25, y);
    arrow.lineTo(39, y);
    arrow.lineTo(32, y + (tiny ? 9 : 8));
    arrow.closeSubpath();
    p.setPen(QPen(kDarkGold, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kGold);
    p.drawPath(arrow);
}

QImage Draw(int size, bool hot)
{
    return Render(size, 64, [size, hot](QPainter& p) {
        DrawButtonShield(p, hot);
        DrawList(p, size, hot);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: button_art <toolbarbutton/icons> [preview folder]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    for (int id : {201, 202}) {
        for (int size : {48, 32, 16})
            ok = Save(Draw(size, id == 202), QString("%1/%2-%3.png").arg(folder).arg(id).arg(size)) && ok;
    }
    if (argc > 2) {
        // Each size at 1:1 and enlarged four times, on a light surface and on a dark toolbar.
        QImage sheet(620, 420, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(kSurface);
        QPainter p(&sheet);
        p.fillRect(QRect(0, 210, 620, 210), QColor("#2B2B2B"));
        int x = 10;
        for (int id : {201, 202}) {
            for (int size : {48, 32, 16}) {
                const QImage icon = Draw(size, id == 202);
                p.drawImage(QRect(x, 10, size * 2, size * 2), icon);
                p.drawImage(QPoint(x, 170), icon);
                p.drawImage(QPoint(x, 230), icon);
                x += size * 2 + 20;
            }
        }
        p.end();
        ok = Save(sheet, QString::fromLocal8Bit(argv[2]) + "/button-icons-preview.png") && ok;
    }
    return ok ? 0 : 1;
}
