// Draws the editor's icons: 128, an open ledger in the suite's shield (the window icon), and 131, the site item
// icon of the tree: a small globe with a gold key tag, drawn for 16 pixels.
// It also draws the editor's desktop icon at each size of the hicolor theme into setup/icons.
// Usage: editor_art <editor/icons> <setup/icons> [preview folder]
#include "ArtKit.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>

namespace {

using namespace artkit;

const QColor kPaper("#FDFBF5"), kInk("#5B6B7C"), kSpine("#C9BFA5");

void DrawLedger(QPainter& p)
{
    DrawShield(p);

    // An open book: two pages meeting at a spine, each with a few ruled lines.
    for (int side : {-1, 1}) {
        QPainterPath page;
        page.moveTo(32, 24);
        page.cubicTo(32 + side * 6, 20, 32 + side * 13, 20, 32 + side * 19, 22);
        page.lineTo(32 + side * 19, 45);
        page.cubicTo(32 + side * 13, 43, 32 + side * 6, 43, 32, 47);
        page.closeSubpath();
        p.setPen(QPen(kDarkGold, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kPaper);
        p.drawPath(page);
        p.setPen(QPen(kInk, 1.3, Qt::SolidLine, Qt::RoundCap));
        for (int line = 0; line < 4; ++line) {
            const double y = 28 + line * 4.5;
            p.drawLine(QPointF(32 + side * 4, y), QPointF(32 + side * 15, y - 1));
        }
    }
    // A gold ribbon marker down the right page.
    QPainterPath ribbon;
    ribbon.moveTo(43, 21.5);
    ribbon.lineTo(47, 21.8);
    ribbon.lineTo(47, 52);
    ribbon.lineTo(45, 49.5);
    ribbon.lineTo(43, 52);
    ribbon.closeSubpath();
    p.setPen(QPen(kDarkGold, 1.0));
    p.setBrush(kGold);
    p.drawPath(ribbon);
}

// The ledger for 16 and 32 pixels, on a 16 x 16 grid with `px` grid units to a pixel, every edge on whole pixels:
// two pages with a shaded spine between them that sits a pixel lower, so the book reads as open; ruled lines, and
// the gold ribbon hanging below the right page.
void DrawSmallLedger(QPainter& p, double px)
{
    const bool fine = px < 1; // 32 pixels: room for the pages' gold edge and a third line
    DrawSmallShield(p);
    const QRectF pages[] = {QRectF(3, 4, 5 - px, 6), QRectF(8 + px, 4, 5 - px, 6)};
    p.setPen(fine ? QPen(kDarkGold, px, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin) : QPen(Qt::NoPen));
    p.setBrush(kPaper);
    for (const QRectF& page : pages)
        p.drawRect(fine ? page.adjusted(px / 2, px / 2, -px / 2, -px / 2) : page);
    p.setPen(Qt::NoPen);
    p.setBrush(kSpine);
    p.drawRect(QRectF(8 - px, 5, 2 * px, 6));
    p.setBrush(kInk);
    const int lines = fine ? 3 : 2;
    for (int line = 0; line < lines; ++line) {
        const double y = fine ? 5.5 + line * 1.5 : 6 + line * 2;
        p.drawRect(QRectF(4, y, 3 - px, px));
        p.drawRect(QRectF(9, y, fine ? 1.5 : 2, px)); // shorter: the ribbon runs down beside it
    }
    p.setBrush(kGold);
    p.drawRect(QRectF(11, 4, 1, 9));
}

// The site item on a 16 x 16 grid: clear shapes with a dark outline, so it reads on the tree's light gradient
// and on its dark selection bar alike.
void DrawSite(QPainter& p)
{
    QRadialGradient globe(QPointF(5.5, 5), 9);
    globe.setColorAt(0, QColor("#6FA8DC"));
    globe.setColorAt(1, kLightBlue);
    p.setPen(QPen(kDeepBlue, 1.0));
    p.setBrush(globe);
    p.drawEllipse(QPointF(7.5, 7.5), 6.5, 6.5);
    p.setPen(QPen(QColor(255, 255, 255, 170), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7.5, 7.5), 2.6, 6.2);
    p.drawLine(QPointF(1.4, 7.5), QPointF(13.6, 7.5));
    p.drawLine(QPointF(2.6, 4.3), QPointF(12.4, 4.3));
    p.drawLine(QPointF(2.6, 10.7), QPointF(12.4, 10.7));
    // The key tag at the lower right.
    p.setPen(QPen(kDarkGold.darker(120), 0.9));
    p.setBrush(kGold);
    p.drawEllipse(QPointF(12, 12), 3.3, 3.3);
    p.setBrush(kDeepBlue);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(12, 12), 1.1, 1.1);
}

// The desktop icon: the window icon's drawing from 48 pixels up, the pixel-grid one below.
QImage LedgerIcon(int size)
{
    if (size >= 48)
        return Render(size, 64, DrawLedger);
    return Render(size, 16, [size](QPainter& p) { DrawSmallLedger(p, 16.0 / size); });
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_art <editor/icons> <setup/icons> [preview folder]\n");
        return 2;
    }
    const QString icons = QString::fromLocal8Bit(argv[1]);
    const QString desktop = QString::fromLocal8Bit(argv[2]);
    bool ok =
        Save(Render(64, 64, DrawLedger), icons + "/128.png") && Save(Render(16, 16, DrawSite), icons + "/131.png");
    ok = SaveDesktopIcons(desktop, "Ledger", LedgerIcon) && ok;
    if (argc > 3) {
        QImage sheet(420, 280, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(kSurface);
        QPainter p(&sheet);
        p.drawImage(QRect(10, 10, 256, 256), Render(256, 64, DrawLedger));
        p.drawImage(QRect(280, 10, 128, 128), Render(128, 16, DrawSite));
        p.drawImage(QRect(280, 150, 32, 32), Render(32, 64, DrawLedger));
        p.drawImage(QRect(320, 150, 16, 16), Render(16, 16, DrawSite));
        p.fillRect(QRect(340, 146, 40, 24), QColor("#264D78"));
        p.drawImage(QRect(352, 150, 16, 16), Render(16, 16, DrawSite));
        p.end();
        ok = Save(sheet, QString::fromLocal8Bit(argv[3]) + "/editor-icons-preview.png") && ok;
    }
    return ok ? 0 : 1;
}
