#pragma once
// Resources by number, as the programs name them: icon 128 is ":/icons/128.png" of the program's own
// resource file, bitmap 132 ":/bitmaps/132.png".
#include <QIcon>
#include <QPixmap>

namespace ui {

QIcon LoadIconResource(int id);
QPixmap LoadBitmapResource(int id);

} // namespace ui
