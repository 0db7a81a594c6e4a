#pragma once
// One border of the frame drawn from its image strip: the two end pieces copied unchanged at the two ends and
// the piece between them repeated to fill the rest, the last copy cut to fit.
#include <QImage>
#include <QRect>
#include <Qt>

class QPainter;

namespace skin {

// head and tail are the lengths of the end pieces along the strip. When the strip's length minus tail is not
// greater than head, the far end piece starts at head + 1.
void DrawBorderPiece(QPainter& painter, const QImage& image, const QRect& source, const QRect& target, int head,
                     int tail, Qt::Orientation along);

} // namespace skin
