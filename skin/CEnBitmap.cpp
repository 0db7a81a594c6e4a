#include "skin/CEnBitmap.h"

#include <QFile>
#include <QImage>

#include "platform/Text.h"

bool CEnBitmap::LoadImage(const std::u16string& path)
{
    QFile file(QString::fromStdString(platform::ToNative(path)));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QImage image;
    if (!image.loadFromData(bytes))
        return false;
    // One pixel format for every source, so colour comparisons and scaling behave alike.
    image_ = image.convertToFormat(QImage::Format_ARGB32);
    return !image_.isNull();
}
