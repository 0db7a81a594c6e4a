/*
 * Cuts the theme's button picture into equal frames and scales one frame to a button's size in
 * nine parts. LoadButtonTheme reads the picture and its margins from the theme's "Buttons" section
 * into a ButtonPicture that the skinned buttons share.
 */
#include "skin/CMyBitmap.h"

#include <QPainter>
#include <algorithm>

#include "platform/IniFile.h"
#include "skin/SkinTheme.h"

namespace skin {

QImage ButtonPicture::Frame(int index) const
{
    // Integer division: for a picture 103 wide each frame is 20 wide, and the last 3 columns are
    // never used.
    const int width = image.width() / kFrames;
    if (!loaded || width <= 0 || index < 0 || index >= kFrames)
        return {};
    return image.copy(index * width, 0, width, image.height());
}

QImage ButtonPicture::Scaled(int index, const QSize& size) const
{
    const QImage frame = Frame(index);
    if (frame.isNull() || size.isEmpty())
        return {};
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode with smoothing off writes each pixel unchanged, so no blended colour appears
    // next to the magenta shape pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);

    const int fw = frame.width(), fh = frame.height();
    const int l = std::clamp(leftWidth, 0, fw), r = std::clamp(rightWidth, 0, fw - l);
    const int t = std::clamp(topHeight, 0, fh), b = std::clamp(bottomHeight, 0, fh - t);
    const int w = size.width(), h = size.height();
    const int sx[4] = {0, l, fw - r, fw};
    const int sy[4] = {0, t, fh - b, fh};
    // The right column never starts before the left one ends. Width 10 with margins 6 and 6 gives
    // dx {0, 6, 6, 10}: an empty middle and a right edge squeezed from 6 to 4.
    const int dx[4] = {0, std::min(l, w), std::max(w - r, std::min(l, w)), w};
    const int dy[4] = {0, std::min(t, h), std::max(h - b, std::min(t, h)), h};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect target(dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]);
            const QRect source(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
            if (!target.isEmpty() && !source.isEmpty())
                painter.drawImage(target, frame, source);
        }
    }
    return out;
}

} // namespace skin

CMyBitmap::CMyBitmap() : picture_(std::make_shared<skin::ButtonPicture>()) {}

bool CMyBitmap::LoadButtonTheme(const std::u16string& themePath)
{
    constexpr const char16_t* kButtons = u"Buttons";
    DeleteObject();
    *picture_ = skin::ButtonPicture();
    const QImage image = skin::LoadThemeImage(themePath, kButtons, u"Bitmap");
    if (image.isNull())
        return false;
    SetImage(image);
    picture_->image = image;
    picture_->topHeight = skin::ReadThemeLength(themePath, kButtons, u"TopHeight");
    picture_->bottomHeight = skin::ReadThemeLength(themePath, kButtons, u"BottomHeight");
    picture_->leftWidth = skin::ReadThemeLength(themePath, kButtons, u"LeftWidth");
    picture_->rightWidth = skin::ReadThemeLength(themePath, kButtons, u"RightWidth");
    picture_->trans = platform::ReadIniInt(themePath, kButtons, u"Trans", 0);
    picture_->loaded = true;
    return true;
}
