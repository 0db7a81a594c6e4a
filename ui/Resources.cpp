/*
 * Looks up numbered icons and bitmaps in the program's resources; a missing icon gives an empty
 * QIcon.
 */
#include "ui/Resources.h"

#include <QFile>
#include <QString>

namespace ui {

QIcon LoadIconResource(int id)
{
    const QString path = QStringLiteral(":/icons/%1.png").arg(id);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QPixmap LoadBitmapResource(int id)
{
    return QPixmap(QStringLiteral(":/bitmaps/%1.png").arg(id));
}

} // namespace ui
