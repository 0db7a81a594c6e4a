#pragma once
// The push-button picture of a theme (section "Buttons"): five equal frames side by side and the margins of
// their nine-part scaling.
#include <QImage>
#include <QSize>
#include <memory>
#include <string>

#include "skin/CEnBitmap.h"

namespace skin {

// What a skinned button draws from; shared with the buttons so that none outlives it.
struct ButtonPicture {
    QImage image;
    int topHeight = 0, bottomHeight = 0, leftWidth = 0, rightWidth = 0;
    int trans = 0;
    bool loaded = false;

    static constexpr int kFrames = 5;
    QImage Frame(int index) const;
    // The frame scaled to size: corners copied, edges and centre stretched without smoothing, so the magenta
    // corners stay exact.
    QImage Scaled(int index, const QSize& size) const;
};

} // namespace skin

class CMyBitmap : public CEnBitmap {
public:
    CMyBitmap();

    // Reads section "Buttons"; false (and the standard look for push buttons) when "Bitmap" is missing or
    // cannot be decoded.
    [[nodiscard]] bool LoadButtonTheme(const std::u16string& themePath);
    const skin::ButtonPicture& Picture() const { return *picture_; }
    std::shared_ptr<const skin::ButtonPicture> SharedPicture() const { return picture_; }

private:
    std::shared_ptr<skin::ButtonPicture> picture_;
};
