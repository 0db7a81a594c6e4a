#pragma once
// The theme file: where its images are, how its colours read, and the frame's part of it ("Personality", the
// caption button sections and "Colours").
#include <QColor>
#include <QImage>
#include <optional>
#include <string>

namespace skin {

// The theme file's folder joined with the part of the value after its last "\" or "/".
std::u16string ThemeImagePath(const std::u16string& themePath, const std::u16string& value);

// Three decimal numbers separated by single blanks or tabs; each separator splits, so two blanks in a row read
// an empty number, which is 0. Values keep their low byte. Empty text gives nullopt.
std::optional<QColor> ParseThemeColour(const std::u16string& text);

// A key's string as the profile functions read it (up to 999 characters).
std::u16string ReadThemeString(const std::u16string& themePath, const std::u16string& section,
                               const std::u16string& key);
// A length in pixels (an end piece, a margin), 0 when missing, clamped to 0..32767 as read.
int ReadThemeLength(const std::u16string& themePath, const std::u16string& section, const std::u16string& key);
QColor ReadThemeColour(const std::u16string& themePath, const std::u16string& section, const std::u16string& key,
                       const QColor& defaultColour);

// The image a key names, decoded; a null image when the key is empty or the file is missing or unreadable.
QImage LoadThemeImage(const std::u16string& themePath, const std::u16string& section, const std::u16string& key);

enum class CaptionAction { Close, Maximize, Restore, Minimize };

struct CaptionButton {
    QImage image;   // frames side by side: 0 normal, 1 pressed, 2 pointer over
    int xCoord = 0; // from the window's right edge to the button's left edge
    int yCoord = 0;
};

struct FrameTheme {
    QImage dialogBmp;
    QImage top, left, right, bottom;
    int topTopHeight = 0, topBotHeight = 0;
    int leftTopHeight = 0, leftBotHeight = 0;
    int rightTopHeight = 0, rightBotHeight = 0;
    int bottomTopHeight = 0, bottomBotHeight = 0;
    int buttonImgCount = 3;
    int textShift = 0, textShiftVert = 0;
    bool usesTran = false;
    std::optional<CaptionButton> close, maximize, restore, minimize;

    QColor titleText, inactiveTitleText;
    QColor transColor{255, 0, 255};
    QColor barColor{207, 207, 207}, menuColor{207, 207, 207};
    QColor buttonFace, buttonText, buttonHilight, buttonFocus;

    int TitleHeight() const { return top.height() / 2; }
    int LeftWidth() const { return left.width() / 2; }
    int RightWidth() const { return right.width() / 2; }
    int BottomHeight() const { return bottom.height() / 2; }
    int ButtonFrameWidth(const CaptionButton& button) const;
    const CaptionButton* Button(CaptionAction action) const;
};

// Fails when "Top", "Left", "Right", "Bottom" or the image of any caption button section is missing or cannot
// be decoded; the output is then left unchanged.
[[nodiscard]] bool LoadFrameTheme(const std::u16string& themePath, FrameTheme& out);

} // namespace skin
