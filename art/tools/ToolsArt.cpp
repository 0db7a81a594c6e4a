// Draws the icons of the master key tools: 128, a keyhole in the suite's shield (the logon tool's window icon),
// and 129, a key in the same shield (the setup tool's icon and the logon dialog's picture).
// It also draws the options tool's desktop icon (the key) at each size of the hicolor theme into setup/icons.
// Usage: tools_art <keysetup/icons> <logon/icons> <setup/icons> [preview folder]
#include "ArtKit.h"

#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <iterator>

namespace {

using namespace artkit;

// Every drawing is made on a 64 x 64 grid and scaled to the requested size.
void DrawToolShield(QPainter& p)
{
    DrawShield(p);

    // A soft sheen on the upper left half gives the shield some depth without clutter.
    QPainterPath sheen;
    sheen.moveTo(32, 7);
    sheen.cubicTo(25, 10.5, 18, 12, 13, 12);
    sheen.lineTo(13, 30);
    sheen.cubicTo(13, 36, 15, 41, 18, 45);
    sheen.lineTo(32, 24);
    sheen.closeSubpath();
    QColor light = kWhite;
    light.setAlpha(34);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawPath(sheen);
}

void DrawKeyhole(QPainter& p)
{
    p.save();
    p.scale(0.1, 0.1); // a finer grid for the boolean path operation
    QPainterPath hole;
    hole.addEllipse(QPointF(320, 250), 85, 85);
    QPainterPath slot;
    slot.moveTo(286, 290);
    slot.lineTo(354, 290);
    slot.lineTo(380, 470);
    slot.quadTo(380, 485, 365, 485);
    slot.lineTo(275, 485);
    slot.quadTo(260, 485, 260, 470);
    slot.closeSubpath();
    p.setPen(QPen(kDarkGold, 12));
    p.setBrush(GoldBrush(160, 490));
    p.drawPath(hole.united(slot));
    // The dark core of the keyhole.
    p.setPen(Qt::NoPen);
    p.setBrush(kDeepBlue.darker(130));
    p.drawEllipse(QPointF(320, 250), 32, 32);
    QPainterPath core;
    core.moveTo(306, 260);
    core.lineTo(334, 260);
    core.lineTo(346, 420);
    core.lineTo(294, 420);
    core.closeSubpath();
    p.drawPath(core);
    p.restore();
}

void DrawKey(QPainter& p)
{
    // Boolean path operations flatten curves at one unit; work on a ten times finer grid so the bow stays round.
    p.save();
    p.translate(32, 31);
    p.rotate(-45);
    p.scale(0.1, 0.1);
    QPainterPath key;
    key.addEllipse(QPointF(-120, 0), 88, 88);
    QPainterPath shaft;
    shaft.addRoundedRect(QRectF(-40, -26, 230, 52), 12, 12);
    shaft.addRect(QRectF(90, 20, 36, 60));
    shaft.addRect(QRectF(146, 20, 36, 42));
    QPainterPath hole;
    hole.addEllipse(QPointF(-120, 0), 36, 36);
    key = key.united(shaft).subtracted(hole);
    p.setPen(QPen(kDarkGold, 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(GoldBrush(-90, 90));
    p.drawPath(key);
    p.restore();
}

// The key for 16 pixels, set pixel by pixel ('o' is gold) so the shaft climbs in a clean two-pixel stair: the
// ring with its hole at the lower left, two teeth below the shaft near its tip.
// clang-format off
const char* const kSmallKey[] = {
    "...........oo...",
    "..........ooo...",
    ".........oo.o...",
    "....oooooooo....",
    "...oooooo.o.....",
    "...oo..oo.......",
    "...oo..oo.......",
    "...oooooo.......",
    "....oooo........",
};
// clang-format on

void DrawSmallKey(QPainter& p)
{
    DrawSmallShield(p);
    const int top = 3;
    for (int row = 0; row < int(std::size(kSmallKey)); ++row) {
        for (int col = 0; col < 16; ++col) {
            if (kSmallKey[row][col] == 'o')
                p.fillRect(QRectF(col, top + row, 1, 1), kGold);
        }
    }
}

QImage Draw(int size, void (*glyph)(QPainter&))
{
    return Render(size, 64, [glyph](QPainter& p) {
        DrawToolShield(p);
        glyph(p);
    });
}

// The options tool's desktop icon, icon 129's key in the shield: at 32 pixels in the wider shield of the small
// sizes, like the editor's, and at 16 set pixel by pixel.
QImage TunerIcon(int size)
{
    if (size <= 16)
        return Render(size, 16, DrawSmallKey);
    if (size <= 32) {
        return Render(size, 16, [](QPainter& p) {
            DrawSmallShield(p);
            p.translate(8, 8);
            p.scale(0.27, 0.27);
            p.translate(-32, -31);
            DrawKey(p);
        });
    }
    return Draw(size, DrawKey);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: tools_art <keysetup/icons> <logon/icons> <setup/icons> [preview folder]\n");
        return 2;
    }
    const QString keysmith = QString::fromLocal8Bit(argv[1]);
    const QString unlocker = QString::fromLocal8Bit(argv[2]);
    const QString desktop = QString::fromLocal8Bit(argv[3]);
    const QImage keyhole = Draw(64, DrawKeyhole);
    const QImage key = Draw(64, DrawKey);
    bool ok =
        Save(key, keysmith + "/129.png") && Save(keyhole, unlocker + "/128.png") && Save(key, unlocker + "/129.png");
    ok = SaveDesktopIcons(desktop, "Tuner", TunerIcon) && ok;
    if (argc > 4) {
        // Large copies on a light surface, to judge the drawing.
        QImage sheet(560, 280, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(kSurface);
        QPainter p(&sheet);
        p.drawImage(QRect(10, 10, 256, 256), Draw(256, DrawKeyhole));
        p.drawImage(QRect(290, 10, 256, 256), Draw(256, DrawKey));
        p.drawImage(QRect(10, 10, 32, 32), keyhole.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        p.drawImage(QRect(290, 10, 32, 32), key.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        p.drawImage(QRect(50, 10, 16, 16), keyhole.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        p.drawImage(QRect(330, 10, 16, 16), key.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        p.end();
        ok = Save(sheet, QString::fromLocal8Bit(argv[4]) + "/tools-icons-preview.png") && ok;
    }
    return ok ? 0 : 1;
}
