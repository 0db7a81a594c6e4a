/*
 * Reads a theme file: images are looked up beside the theme file, numbers are clamped as they are
 * read, and colours are parsed from three decimal fields, with the application palette as
 * fallback. LoadFrameTheme is the entry point. It builds a complete FrameTheme in a local and
 * copies it out only once every required image has decoded. The smaller readers are also declared
 * in the header for use on other sections. FrameTheme's helpers then derive sizes and look up
 * buttons from what was loaded.
 */
#include "skin/SkinTheme.h"

#include <algorithm>

#include <QApplication>
#include <QPalette>
#include <QString>

#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "skin/CEnBitmap.h"

namespace skin {

namespace {

// Strings are cut to this length, so long values read as a fixed 1000-character profile buffer
// would return them.
constexpr std::size_t kProfileStringMax = 999; // a 1000-character buffer with its terminator

std::size_t LastSeparator(const std::u16string& text)
{
    // Both separators count, so a value written with either kind of slash loses its folder part.
    return text.find_last_of(u"\\/");
}

// The leading signed decimal digits, as the C library reads a number; 0 when there are none.
int LeadingNumber(std::u16string_view text)
{
    // Leading blanks and one sign are skipped, and reading stops at the first non-digit: "  +12x"
    // gives 12 and "abc" gives 0.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Reducing modulo 0x10000 keeps the result congruent to the full number, so the low byte
        // that ParseThemeColour keeps is unchanged, and the long never overflows however many
        // digits follow.
        if (value > 0xFFFF)
            value = value % 0x10000; // only the low byte survives anyway
    }
    // The sign is applied after reduction; "-1" gives -1, which the colour mask later turns into
    // 255.
    return static_cast<int>(negative ? -value : value);
}

// Theme numbers are clamped where they are read, so that the frame's arithmetic never meets an absurd value
// (XCoord=-2147483648 or a size of 1e9 would overflow it). The ranges hold any real window: positions within
// +-32767 pixels of an edge, lengths up to 32767 pixels, up to 1000 frames or caption buttons.
constexpr int kMaxPosition = 32767;
constexpr int kMaxLength = 32767;
constexpr int kMaxCount = 1000;

int ReadInt(const std::u16string& themePath, const char16_t* section, const char16_t* key, int defaultValue, int low,
            int high)
{
    // The clamp applies to parsed values and defaults alike, e.g. ButtonCount=5000 reads as 1000.
    return std::clamp(platform::ReadIniInt(themePath, section, key, defaultValue), low, high);
}

int ReadPosition(const std::u16string& themePath, const char16_t* section, const char16_t* key)
{
    return ReadInt(themePath, section, key, 0, -kMaxPosition, kMaxPosition);
}

int ReadLength(const std::u16string& themePath, const char16_t* section, const char16_t* key)
{
    return ReadThemeLength(themePath, section, key);
}

QColor SystemColour(QPalette::ColorGroup group, QPalette::ColorRole role)
{
    return QApplication::palette().color(group, role);
}

} // namespace

std::u16string ThemeImagePath(const std::u16string& themePath, const std::u16string& value)
{
    // For a theme "C:\themes\a\theme.ini" and a value "img\top.bmp", the folder is "C:\themes\a"
    // and the name is "top.bmp".
    const std::size_t folderEnd = LastSeparator(themePath);
    // With no separator in the theme path, the folder part is empty.
    const std::u16string folder = folderEnd == std::u16string::npos ? std::u16string() : themePath.substr(0, folderEnd);
    const std::size_t nameStart = LastSeparator(value);
    const std::u16string name = nameStart == std::u16string::npos ? value : value.substr(nameStart + 1);
    return platform::JoinPath(folder, name);
}

std::optional<QColor> ParseThemeColour(const std::u16string& text)
{
    if (text.empty())
        return std::nullopt;
    // Missing fields stay 0. With "10 20", the second field runs to the end, start moves past the
    // end, and the loop stops, giving (10, 20, 0).
    int parts[3] = {0, 0, 0};
    std::size_t start = 0;
    for (int& part : parts) {
        if (start > text.size())
            break;
        const std::size_t end = text.find_first_of(u" \t", start);
        const std::size_t stop = end == std::u16string::npos ? text.size() : end;
        part = LeadingNumber(std::u16string_view(text).substr(start, stop - start));
        // One past the end marks the text as used up, which the check at the loop's top detects. A
        // real separator resumes just after it, so "10  20" reads 10, then an empty field as 0,
        // then 20.
        start = end == std::u16string::npos ? text.size() + 1 : end + 1;
    }
    // Masking keeps each value in 0..255: 300 becomes 44 and -1 becomes 255.
    return QColor(parts[0] & 0xFF, parts[1] & 0xFF, parts[2] & 0xFF);
}

std::u16string ReadThemeString(const std::u16string& themePath, const std::u16string& section,
                               const std::u16string& key)
{
    // A missing key reads as empty, which callers treat as absent (no colour, no image).
    std::u16string value = platform::ReadIniString(themePath, section, key, u"");
    if (value.size() > kProfileStringMax)
        value.resize(kProfileStringMax);
    return value;
}

int ReadThemeLength(const std::u16string& themePath, const std::u16string& section, const std::u16string& key)
{
    // Negative values read as 0, so a length of -5 becomes 0.
    return std::clamp(platform::ReadIniInt(themePath, section, key, 0), 0, kMaxLength);
}

QColor ReadThemeColour(const std::u16string& themePath, const std::u16string& section, const std::u16string& key,
                       const QColor& defaultColour)
{
    // Only empty text falls back to the default; any non-empty text gives a colour, even one whose
    // fields are not numbers.
    return ParseThemeColour(ReadThemeString(themePath, section, key)).value_or(defaultColour);
}

QImage LoadThemeImage(const std::u16string& themePath, const std::u16string& section, const std::u16string& key)
{
    const std::u16string value = ReadThemeString(themePath, section, key);
    // An empty value returns a null image without trying to open any file.
    if (value.empty())
        return {};
    CEnBitmap bitmap;
    if (!bitmap.LoadImage(ThemeImagePath(themePath, value)))
        return {};
    return bitmap.Image();
}

int FrameTheme::ButtonFrameWidth(const CaptionButton& button) const
{
    // A frame count of 0, which the clamp allows, yields 0 instead of dividing by zero; a
    // 48-pixel-wide image with 3 frames gives 16.
    return buttonImgCount > 0 ? button.image.width() / buttonImgCount : 0;
}

const CaptionButton* FrameTheme::Button(CaptionAction action) const
{
    const std::optional<CaptionButton>* slot = nullptr;
    switch (action) {
    case CaptionAction::Close:
        slot = &close;
        break;
    case CaptionAction::Maximize:
        slot = &maximize;
        break;
    case CaptionAction::Restore:
        slot = &restore;
        break;
    case CaptionAction::Minimize:
        slot = &minimize;
        break;
    }
    // A button the theme did not define gives nullptr, so callers check before drawing.
    return slot && *slot ? &**slot : nullptr;
}

bool LoadFrameTheme(const std::u16string& themePath, FrameTheme& out)
{
    constexpr const char16_t* kPersonality = u"Personality";
    // Everything is built in a local, so that any early return leaves out untouched.
    FrameTheme theme;
    theme.dialogBmp = LoadThemeImage(themePath, kPersonality, u"DialogBmp");
    theme.top = LoadThemeImage(themePath, kPersonality, u"Top");
    theme.left = LoadThemeImage(themePath, kPersonality, u"Left");
    theme.right = LoadThemeImage(themePath, kPersonality, u"Right");
    theme.bottom = LoadThemeImage(themePath, kPersonality, u"Bottom");
    // Only dialogBmp may be missing; the four edge images are required.
    if (theme.top.isNull() || theme.left.isNull() || theme.right.isNull() || theme.bottom.isNull())
        return false;
    theme.topTopHeight = ReadLength(themePath, kPersonality, u"TopTopHeight");
    theme.topBotHeight = ReadLength(themePath, kPersonality, u"TopBotHeight");
    theme.leftTopHeight = ReadLength(themePath, kPersonality, u"LeftTopHeight");
    theme.leftBotHeight = ReadLength(themePath, kPersonality, u"LeftBotHeight");
    theme.rightTopHeight = ReadLength(themePath, kPersonality, u"RightTopHeight");
    theme.rightBotHeight = ReadLength(themePath, kPersonality, u"RightBotHeight");
    theme.bottomTopHeight = ReadLength(themePath, kPersonality, u"BottomTopHeight");
    theme.bottomBotHeight = ReadLength(themePath, kPersonality, u"BottomBotHeight");
    theme.buttonImgCount = ReadInt(themePath, kPersonality, u"ButtonImgCount", 3, 0, kMaxCount);
    theme.textShift = ReadPosition(themePath, kPersonality, u"TextShift");
    theme.textShiftVert = ReadPosition(themePath, kPersonality, u"TextShiftVert");
    // Any non-zero value turns transparency on; it is not clamped because only its zero test
    // matters.
    theme.usesTran = platform::ReadIniInt(themePath, kPersonality, u"UsesTran", 0) != 0;

    // Sections are numbered from 0, so a count of 2 reads Button0 and Button1.
    const int buttonCount = ReadInt(themePath, kPersonality, u"ButtonCount", 0, 0, kMaxCount);
    for (int i = 0; i < buttonCount; ++i) {
        const std::u16string section = QStringLiteral("Button%1").arg(i).toStdU16String();
        CaptionButton button;
        button.image = LoadThemeImage(themePath, section, u"ButtonImage");
        // A section without a decodable image fails the whole theme, even when its action is one
        // the switch below ignores.
        if (button.image.isNull())
            return false;
        button.xCoord = ReadPosition(themePath, section.c_str(), u"XCoord");
        button.yCoord = ReadPosition(themePath, section.c_str(), u"YCoord");
        // Action 0 is close, 1 is maximize or restore, and 2 is minimize; other values drop the
        // button. A repeated action overwrites the earlier button, and a third maximize section
        // replaces the restore button.
        switch (platform::ReadIniInt(themePath, section, u"Action", 0)) {
        case 0:
            theme.close = std::move(button);
            break;
        case 1:
            // The first maximize section is the maximize button, the second the restore button.
            (theme.maximize ? theme.restore : theme.maximize) = std::move(button);
            break;
        case 2:
            theme.minimize = std::move(button);
            break;
        default:
            break;
        }
    }

    constexpr const char16_t* kColours = u"Colours";
    // The fallback colours come from the application palette as it is at load time.
    const QColor captionText = SystemColour(QPalette::Active, QPalette::HighlightedText);
    const QColor inactiveCaptionText = SystemColour(QPalette::Inactive, QPalette::HighlightedText);
    const QColor face = SystemColour(QPalette::Active, QPalette::Button);
    theme.titleText = ReadThemeColour(themePath, kColours, u"TitleText", captionText);
    theme.inactiveTitleText = ReadThemeColour(themePath, kColours, u"InactiveTitleText", inactiveCaptionText);
    theme.transColor = ReadThemeColour(themePath, kColours, u"TransColor", QColor(255, 0, 255));
    theme.barColor = ReadThemeColour(themePath, kColours, u"BarColor", QColor(207, 207, 207));
    theme.menuColor = ReadThemeColour(themePath, kColours, u"MenuColor", QColor(207, 207, 207));
    theme.buttonFace = ReadThemeColour(themePath, kColours, u"ButtonFace", face);
    theme.buttonText =
        ReadThemeColour(themePath, kColours, u"ButtonText", SystemColour(QPalette::Active, QPalette::ButtonText));
    theme.buttonHilight = ReadThemeColour(themePath, kColours, u"ButtonHilight", face);
    theme.buttonFocus = ReadThemeColour(themePath, kColours, u"ButtonFocus", face);
    // Reached only after every required image has loaded, so out changes all at once.
    out = std::move(theme);
    return true;
}

} // namespace skin
