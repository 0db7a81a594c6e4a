#pragma once
// Theme folders written by the tests: images of known sizes and colours, and the theme file's text.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <string>

#include "platform/Text.h"
#include "tests/helpers/TempHome.h"
#include "tests/skin/SetupTemplate.h"

namespace skin_test {

inline const QColor kActive(200, 40, 40), kInactive(40, 40, 200), kMagenta(255, 0, 255);

// Two halves of one colour each, one above the other (title, bottom) or side by side (left, right).
inline QImage Halves(const QSize& size, bool stacked, const QColor& first = kActive, const QColor& second = kInactive)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(first);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (stacked ? y >= size.height() / 2 : x >= size.width() / 2)
                image.setPixelColor(x, y, second);
    return image;
}

// Frames side by side, each filled with its own colour.
inline QImage Frames(int count, const QSize& frame, const std::vector<QColor>& colours)
{
    QImage image(frame.width() * count, frame.height(), QImage::Format_RGB32);
    for (int i = 0; i < count; ++i)
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                image.setPixelColor(i * frame.width() + x, y, colours[static_cast<std::size_t>(i) % colours.size()]);
    return image;
}

class ThemeFolder {
public:
    explicit ThemeFolder(const std::string& folder) : folder_(folder) {}

    std::u16string ThemePath() const { return platform::FromNative(folder_ + "/theme.ini"); }
    std::string File(const std::string& name) const { return folder_ + "/" + name; }

    void Ini(const std::string& text) const { testing_support::WriteFile(File("theme.ini"), text); }
    void Image(const std::string& name, const QImage& image, const char* format = "BMP") const
    {
        testing_support::WriteFile(File(name), ""); // makes the folder
        image.save(QString::fromStdString(File(name)), format);
    }

    // Title 25 high, left border 4, right 5, bottom 3; caption buttons 20 x 20 at 30, 55 and 80 from the right.
    void WriteFrameImages() const
    {
        Image("top.bmp", Halves({200, 50}, true));
        Image("left.bmp", Halves({8, 40}, false));
        Image("right.bmp", Halves({10, 40}, false));
        Image("bottom.bmp", Halves({60, 6}, true));
        const std::vector<QColor> states{QColor(10, 10, 10), QColor(20, 20, 20), QColor(30, 30, 30)};
        Image("close.bmp", Frames(3, {20, 20}, states));
        Image("max.bmp", Frames(3, {20, 20}, {QColor(0, 100, 0)}));
        Image("restore.bmp", Frames(3, {20, 20}, {QColor(0, 150, 0)}));
        Image("min.bmp", Frames(3, {20, 20}, {QColor(0, 200, 0)}));
        Image("button.bmp", Frames(5, {20, 20}, {Qt::white, Qt::gray, Qt::lightGray, Qt::cyan, Qt::black}));
    }

    static std::string FrameSection()
    {
        return "[Personality]\nTop=top.bmp\nLeft=left.bmp\nRight=right.bmp\nBottom=bottom.bmp\n";
    }
    static std::string AllButtons()
    {
        return "ButtonCount=4\n"
               "[Button0]\nButtonImage=close.bmp\nAction=0\nXCoord=30\nYCoord=2\n"
               "[Button1]\nButtonImage=max.bmp\nAction=1\nXCoord=55\nYCoord=2\n"
               "[Button2]\nButtonImage=restore.bmp\nAction=1\nXCoord=55\nYCoord=2\n"
               "[Button3]\nButtonImage=min.bmp\nAction=2\nXCoord=80\nYCoord=2\n";
    }
    static std::string ButtonSection()
    {
        return "[Buttons]\nBitmap=button.bmp\nTopHeight=4\nBottomHeight=4\nLeftWidth=4\nRightWidth=4\n";
    }

    // The whole test theme with every caption button.
    void WriteFull() const
    {
        WriteFrameImages();
        Ini(FrameSection() + AllButtons() + ButtonSection());
    }

private:
    std::string folder_;
};

} // namespace skin_test
