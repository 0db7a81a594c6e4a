// Draws the default theme: frame borders, caption buttons, the push-button frames, and the shortcut icon.
// Usage: skin_art <theme folder> <icon png folder>
#include "ArtKit.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace artkit;

const QColor kMagenta(255, 0, 255);
// The frame's outer line and the inactive window's colours.
const QColor kOutline(0x14, 0x2A, 0x45), kSlate(0x6B, 0x7F, 0x96), kSlateOutline(0x56, 0x68, 0x7D);
const QColor kDialogFace(0xEF, 0xEF, 0xEF); // what rounded button edges blend into

constexpr int kTitle = 26, kBorder = 4, kTopWidth = 128, kStrip = 32;
constexpr int kCaptionW = 24, kCaptionH = 18;
constexpr int kButtonW = 30, kButtonH = 26;

// Bitmaps without alpha: magenta marks what is cut away.
bool SaveBitmap(const QImage& image, const QString& path)
{
    return Save(image.convertToFormat(QImage::Format_RGB32), path, "BMP");
}

// Title bar: the active half above the inactive one; a gold line under the active bar.
QImage Top()
{
    QImage image(kTopWidth, kTitle * 2, QImage::Format_RGB32);
    const auto half = [&image](int y0, QColor outline, QColor fill, QColor line) {
        for (int y = 0; y < kTitle; ++y) {
            QColor colour = fill;
            if (y == 0)
                colour = outline;
            else if (y >= kTitle - 2)
                colour = line;
            for (int x = 0; x < kTopWidth; ++x)
                image.setPixelColor(x, y0 + y, colour);
        }
    };
    half(0, kOutline, kDeepBlue, kGold);
    half(kTitle, kSlateOutline, kSlate, kGrey);
    return image;
}

// A side border: the active half beside the inactive one; the outer column and the bottom row are the outline.
QImage Side(bool left)
{
    QImage image(kBorder * 2, kStrip, QImage::Format_RGB32);
    for (int half = 0; half < 2; ++half) {
        const QColor outline = half == 0 ? kOutline : kSlateOutline, fill = half == 0 ? kDeepBlue : kSlate;
        for (int y = 0; y < kStrip; ++y) {
            for (int x = 0; x < kBorder; ++x) {
                const bool outer = left ? x == 0 : x == kBorder - 1;
                image.setPixelColor(half * kBorder + x, y, outer || y == kStrip - 1 ? outline : fill);
            }
        }
    }
    return image;
}

QImage Bottom()
{
    QImage image(kStrip, kBorder * 2, QImage::Format_RGB32);
    for (int half = 0; half < 2; ++half) {
        const QColor outline = half == 0 ? kOutline : kSlateOutline, fill = half == 0 ? kDeepBlue : kSlate;
        for (int y = 0; y < kBorder; ++y) {
            for (int x = 0; x < kStrip; ++x)
                image.setPixelColor(x, half * kBorder + y, y == kBorder - 1 ? outline : fill);
        }
    }
    return image;
}

// Caption glyphs are drawn without antialiasing: their edge pixels must not blend into the cut-away magenta.
using Glyph = std::function<void(QPainter&, const QRect&)>;

void CloseGlyph(QPainter& painter, const QRect& box)
{
    for (int i = 0; i < box.width(); ++i) {
        painter.fillRect(box.left() + i, box.top() + i, 2, 1, Qt::white);
        painter.fillRect(box.right() - i - 1, box.top() + i, 2, 1, Qt::white);
    }
}

void MinimizeGlyph(QPainter& painter, const QRect& box)
{
    painter.fillRect(box.left(), box.bottom() - 1, box.width(), 2, Qt::white);
}

void MaximizeGlyph(QPainter& painter, const QRect& box)
{
    painter.fillRect(box.left(), box.top(), box.width(), 2, Qt::white);
    painter.fillRect(box.left(), box.bottom(), box.width(), 1, Qt::white);
    painter.fillRect(box.left(), box.top(), 1, box.height(), Qt::white);
    painter.fillRect(box.right(), box.top(), 1, box.height(), Qt::white);
}

void RestoreGlyph(QPainter& painter, const QRect& box)
{
    const QRect back(box.left() + 3, box.top(), box.width() - 3, box.height() - 3);
    const QRect front(box.left(), box.top() + 3, box.width() - 3, box.height() - 3);
    painter.fillRect(back.left() + 3, back.top(), back.width() - 3, 2, Qt::white);
    painter.fillRect(back.right(), back.top(), 1, back.height() - 3, Qt::white);
    MaximizeGlyph(painter, front);
}

// Three frames: normal (the glyph alone), pressed (dark plate), pointer over (light plate).
QImage CaptionButton(const Glyph& glyph, QColor over, QColor pressed)
{
    QImage image(kCaptionW * 3, kCaptionH, QImage::Format_RGB32);
    image.fill(kMagenta);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int frame = 0; frame < 3; ++frame) {
        const QRect cell(frame * kCaptionW, 0, kCaptionW, kCaptionH);
        if (frame > 0) {
            // A plate with its corner pixels cut, so it reads as slightly rounded.
            const QRect plate = cell.adjusted(1, 0, -1, 0);
            painter.fillRect(plate, frame == 1 ? pressed : over);
            for (const QPoint& corner : {plate.topLeft(), plate.topRight(), plate.bottomLeft(), plate.bottomRight()})
                painter.fillRect(QRect(corner, QSize(1, 1)), kMagenta);
        }
        const QRect box(cell.left() + (kCaptionW - 10) / 2, (kCaptionH - 10) / 2, 10, 10);
        glyph(painter, box);
    }
    return image;
}

// Five push-button frames: normal, pressed, disabled, pointer over or focus, and a spare copy of normal.
QImage PushButtons()
{
    QImage argb(kButtonW * 5, kButtonH, QImage::Format_ARGB32);
    argb.fill(Qt::transparent);
    QPainter painter(&argb);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto frame = [&painter](int index, QColor top, QColor bottom, QColor border, QColor ring) {
        const QRectF cell(index * kButtonW, 0, kButtonW, kButtonH);
        QPainterPath outer;
        outer.addRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QLinearGradient fill(cell.topLeft(), cell.bottomLeft());
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        painter.fillPath(outer, fill);
        painter.setPen(QPen(border, 1));
        painter.drawPath(outer);
        if (ring.isValid()) {
            QPainterPath inner;
            inner.addRoundedRect(cell.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
            painter.setPen(QPen(ring, 1));
            painter.drawPath(inner);
        }
    };
    frame(0, Qt::white, QColor(0xE6, 0xEB, 0xF1), QColor(0x8C, 0x9B, 0xAD), QColor());
    frame(1, QColor(0xC9, 0xD6, 0xE4), QColor(0xD8, 0xE2, 0xEC), kDeepBlue, QColor());
    frame(2, kSurface, kSurface, kGrey, QColor());
    frame(3, Qt::white, QColor(0xE4, 0xEF, 0xF4), kLightBlue, kTeal);
    frame(4, Qt::white, QColor(0xE6, 0xEB, 0xF1), QColor(0x8C, 0x9B, 0xAD), QColor());
    painter.end();

    // Corners outside the rounding become magenta (cut away); edge pixels blend into the dialog's face.
    QImage out(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            const double a = c.alphaF();
            if (a < 0.35) {
                out.setPixelColor(x, y, kMagenta);
                continue;
            }
            const auto mix = [a](double fg, double bg) { return static_cast<int>(fg * a + bg * (1 - a) + 0.5); };
            out.setPixelColor(x, y,
                              QColor(mix(c.red(), kDialogFace.red()), mix(c.green(), kDialogFace.green()),
                                     mix(c.blue(), kDialogFace.blue())));
        }
    }
    return out;
}

// The suite's motif: a gold key hole in a deep blue rounded shield.
QImage Icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);
    QPainterPath shield;
    shield.moveTo(32, 3);
    shield.cubicTo(42, 8, 50, 9, 57, 9);
    shield.cubicTo(57, 34, 50, 51, 32, 61);
    shield.cubicTo(14, 51, 7, 34, 7, 9);
    shield.cubicTo(14, 9, 22, 8, 32, 3);
    shield.closeSubpath();
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, kLightBlue);
    fill.setColorAt(1, kDeepBlue);
    painter.fillPath(shield, fill);
    // A light rim keeps the shield readable on the deep blue title bar as on a light desktop.
    const double pixel = 64.0 / size;
    painter.setPen(QPen(kOutline, std::max(2.0, 2.5 * pixel)));
    painter.drawPath(shield);
    painter.setPen(QPen(kSurface, std::max(1.5, 1.0 * pixel)));
    painter.drawPath(shield);
    const QPolygonF stem({QPointF(28, 29), QPointF(36, 29), QPointF(39, 47), QPointF(25, 47)});
    painter.fillPath(KeyholePath(QPointF(32, 25), 8.5, stem), kGold);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: skin_art <theme folder> <icon png folder>\n");
        return 2;
    }
    const QString theme = QString::fromLocal8Bit(argv[1]), icons = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(theme);
    QDir().mkpath(icons);
    const QColor over = kLightBlue, pressed = kOutline;
    const QColor closeOver(0xC2, 0x4B, 0x3D), closePressed(0x93, 0x35, 0x2B);
    bool ok = SaveBitmap(Top(), theme + "/top.bmp") && SaveBitmap(Side(true), theme + "/left.bmp") &&
              SaveBitmap(Side(false), theme + "/right.bmp") && SaveBitmap(Bottom(), theme + "/bottom.bmp") &&
              SaveBitmap(CaptionButton(CloseGlyph, closeOver, closePressed), theme + "/close.bmp") &&
              SaveBitmap(CaptionButton(MaximizeGlyph, over, pressed), theme + "/maximize.bmp") &&
              SaveBitmap(CaptionButton(RestoreGlyph, over, pressed), theme + "/restore.bmp") &&
              SaveBitmap(CaptionButton(MinimizeGlyph, over, pressed), theme + "/minimize.bmp") &&
              SaveBitmap(PushButtons(), theme + "/button.bmp");
    for (int size : {16, 24, 32, 48, 256})
        ok = ok && Save(Icon(size), icons + QString("/fav-%1.png").arg(size));
    return ok ? 0 : 1;
}
