#pragma once
// An image read whole from a file and decoded by Qt's image reader (bitmap, JPEG, GIF, PNG).
#include <QImage>
#include <string>

class CEnBitmap {
public:
    [[nodiscard]] bool LoadImage(const std::u16string& path);
    void DeleteObject() { image_ = QImage(); }
    bool IsLoaded() const { return !image_.isNull(); }
    const QImage& Image() const { return image_; }

protected:
    void SetImage(const QImage& image) { image_ = image; }

private:
    QImage image_;
};
