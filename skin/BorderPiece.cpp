/*
 * Draws one frame border by cutting its source strip into a head, a middle and a tail piece and
 * laying them along the target. CopyPiece turns a position along the strip into source and target
 * rectangles for either orientation.
 */
#include "skin/BorderPiece.h"

#include <QPainter>
#include <algorithm>

namespace skin {

namespace {

// A piece [from, from + length) along the strip, drawn at offset `at` along the target.
void CopyPiece(QPainter& painter, const QImage& image, const QRect& source, const QRect& target, int from, int length,
               int at, Qt::Orientation along)
{
    if (length <= 0)
        return;
    if (along == Qt::Horizontal) {
        painter.drawImage(QRect(target.x() + at, target.y(), length, target.height()), image,
                          QRect(source.x() + from, source.y(), length, source.height()));
    } else {
        painter.drawImage(QRect(target.x(), target.y() + at, target.width(), length), image,
                          QRect(source.x(), source.y() + from, source.width(), length));
    }
}

} // namespace

void DrawBorderPiece(QPainter& painter, const QImage& image, const QRect& source, const QRect& target, int head,
                     int tail, Qt::Orientation along)
{
    const int imageLength = along == Qt::Horizontal ? source.width() : source.height();
    const int length = along == Qt::Horizontal ? target.width() : target.height();
    if (image.isNull() || imageLength <= 0 || length <= 0)
        return;
    // Example: strip 10 long, head 6, tail 5. tailStart becomes 5 and is pushed to 7, leaving a
    // tail of 3 and a middle of 1, so the middle starts after the head.
    head = std::clamp(head, 0, imageLength);
    int tailStart = imageLength - std::max(tail, 0);
    if (tailStart <= head)
        tailStart = head + 1;
    tailStart = std::min(tailStart, imageLength);
    const int tailLength = imageLength - tailStart;
    const int middleLength = tailStart - head;

    CopyPiece(painter, image, source, target, 0, std::min(head, length), 0, along);
    const int middleEnd = length - tailLength;
    if (middleLength > 0) {
        // The middle repeats from head up to where the tail begins. With a middle of 3 and
        // middleEnd 16, copies land at 3, 6, 9 and 12, and a cut copy 1 long lands at 15.
        for (int at = head; at < middleEnd; at += middleLength)
            CopyPiece(painter, image, source, target, head, std::min(middleLength, middleEnd - at), at, along);
    }
    // When the target is shorter than the tail, tailAt is 0 and the source start moves forward by
    // the shortfall, so only the far end of the tail is drawn, over the head.
    const int tailAt = std::max(length - tailLength, 0);
    CopyPiece(painter, image, source, target, tailStart + (tailAt - (length - tailLength)), length - tailAt, tailAt,
              along);
}

} // namespace skin
