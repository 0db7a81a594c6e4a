// The theme reader and the skinned frame it feeds: any theme file (with small images of its own beside it) is
// loaded, its numbers must come out in their ranges, and the frame is laid out, hit-tested and painted for a
// small and for the largest window without an overflow (UBSan watches the arithmetic).
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/Text.h"
#include "skin/CMyBitmap.h"
#include "skin/CSkinWin.h"

namespace {

std::string folder;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication application(*argc, *argv);
    char pattern[] = "/tmp/orvanta-fuzz-theme-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    folder = pattern;
    // The images the seeds name: halves for the frame, three frames for caption buttons, five for push buttons.
    const std::pair<const char*, QSize> images[] = {{"top.bmp", {40, 10}},  {"left.bmp", {4, 20}},
                                                    {"right.bmp", {4, 20}}, {"bottom.bmp", {40, 4}},
                                                    {"close.bmp", {9, 3}},  {"button.bmp", {10, 4}}};
    for (const auto& [name, size] : images) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 60, 90));
        image.save(QString::fromStdString(folder + "/" + name), "BMP");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string themeFile = folder + "/theme.ini";
    {
        std::ofstream out(themeFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::u16string themePath = platform::FromNative(themeFile);

    CMyBitmap buttons;
    if (buttons.LoadButtonTheme(themePath)) {
        const skin::ButtonPicture& picture = buttons.Picture();
        for (int margin : {picture.topHeight, picture.bottomHeight, picture.leftWidth, picture.rightWidth})
            Require(InRange(margin, 0, 32767));
        for (int frame = 0; frame < 5; ++frame)
            (void)picture.Scaled(frame, QSize(60, 20));
    }

    CSkinWin skinWin;
    if (!skinWin.LoadSkin(themePath))
        return 0;
    const skin::FrameTheme& theme = skinWin.Theme();
    for (int length : {theme.topTopHeight, theme.topBotHeight, theme.leftTopHeight, theme.leftBotHeight,
                       theme.rightTopHeight, theme.rightBotHeight, theme.bottomTopHeight, theme.bottomBotHeight})
        Require(InRange(length, 0, 32767));
    Require(InRange(theme.buttonImgCount, 0, 1000));
    Require(InRange(theme.textShift, -32767, 32767) && InRange(theme.textShiftVert, -32767, 32767));

    skinWin.SetStyle(true, true, true);
    for (const QSize window : {QSize(120, 80), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)}) {
        for (auto action : {skin::CaptionAction::Close, skin::CaptionAction::Maximize, skin::CaptionAction::Minimize})
            (void)skinWin.ButtonRect(action, window);
        (void)skinWin.HitTest(QPoint(window.width() / 2, 2), window);
        (void)skinWin.HitTest(QPoint(window.width() - 3, window.height() - 3), window);
        (void)skinWin.MinimumSize();
    }
    QImage canvas(120, 80, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    skinWin.PaintFrame(painter, canvas.size());
    return 0;
}
