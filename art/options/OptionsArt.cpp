// Draws bitmap 130 of the options tool: the page images of its tree, three 16 x 16 pictures side by side on the
// mask colour RGB(0,128,128), in the sixteen colours of a 4-bit bitmap and without smoothing, so the mask colour
// stays exact. Image 0 ("User Data"): a data drum with an arrow in and out. Image 1 ("Master Key Manager"): a key.
// Image 2 ("Security"): a padlock.
#include "ArtKit.h"

#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

namespace {

const QColor kMask(0, 128, 128);
const QColor kBlack(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kWhite(255, 255, 255);
const QColor kOlive(128, 128, 0);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 128, 0);

void DrawDrum(QPainter& p)
{
    // Body and three bands of a storage drum.
    p.fillRect(2, 3, 10, 10, kSilver);
    p.fillRect(2, 3, 1, 10, kWhite);
    p.fillRect(11, 3, 1, 10, kGrey);
    for (int y : {2, 6, 10}) {
        p.fillRect(3, y, 8, 1, kNavy);
        p.fillRect(2, y + 1, 10, 1, kBlue);
    }
    p.fillRect(3, 13, 8, 1, kNavy);
    p.fillRect(2, 2, 1, 1, kMask);
    p.fillRect(11, 2, 1, 1, kMask);
    // Arrows: out at the top, in at the bottom.
    p.fillRect(13, 1, 2, 1, kGreen);
    p.fillRect(12, 2, 4, 1, kGreen);
    p.fillRect(13, 3, 2, 4, kGreen);
    p.fillRect(13, 9, 2, 4, kGreen);
    p.fillRect(12, 13, 4, 1, kGreen);
    p.fillRect(13, 14, 2, 1, kGreen);
}

void DrawKey(QPainter& p)
{
    // Bow: a ring with a hole.
    p.fillRect(1, 4, 6, 6, kYellow);
    p.fillRect(2, 3, 4, 8, kYellow);
    p.fillRect(1, 4, 1, 6, kOlive);
    p.fillRect(2, 10, 4, 1, kOlive);
    p.fillRect(6, 4, 1, 6, kOlive);
    p.fillRect(3, 6, 2, 2, kMask);
    // Shaft and bit.
    p.fillRect(7, 6, 8, 2, kYellow);
    p.fillRect(7, 8, 8, 1, kOlive);
    p.fillRect(11, 9, 1, 3, kOlive);
    p.fillRect(13, 9, 2, 2, kOlive);
    p.fillRect(14, 5, 1, 1, kBlack);
}

void DrawPadlock(QPainter& p)
{
    // Shackle: an arch over the body.
    p.fillRect(5, 1, 6, 1, kGrey);
    p.fillRect(4, 2, 2, 5, kGrey);
    p.fillRect(10, 2, 2, 5, kGrey);
    p.fillRect(5, 2, 1, 5, kSilver);
    p.fillRect(11, 2, 1, 5, kBlack);
    // Body with its keyhole.
    p.fillRect(2, 7, 12, 8, kYellow);
    p.fillRect(2, 7, 12, 1, kWhite);
    p.fillRect(2, 14, 12, 1, kOlive);
    p.fillRect(13, 7, 1, 8, kOlive);
    p.fillRect(7, 9, 2, 2, kBlack);
    p.fillRect(7, 11, 2, 2, kBlack);
    p.fillRect(7, 11, 1, 2, kBlack);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: options_art <output folder>\n");
        return 2;
    }
    QImage strip(48, 16, QImage::Format_RGB32);
    strip.fill(kMask);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawDrum(p);
    p.translate(16, 0);
    DrawKey(p);
    p.translate(16, 0);
    DrawPadlock(p);
    p.end();
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/130.png");
    if (!artkit::Save(strip.convertToFormat(QImage::Format_Indexed8), path))
        return 1;
    // A look at it, eight times as large.
    strip.scaled(384, 128).save(QStringLiteral("/tmp/options-130-large.png"), "PNG");
    return 0;
}
