/*
 * Reads and writes values in INI-style text files. Parse splits the bytes into lines that each
 * keep their own ending, and records whether the file began with the kBom prefix, so a write puts
 * back every untouched line byte for byte. Lookups take the first section whose name matches
 * regardless of case and, within it, the first matching key; later sections of that name are
 * ignored by reads and writes alike. Strings pass through ToAnsi and FromAnsi, and a write
 * replaces the whole file through ReplaceFile.
 */
#include "platform/IniFile.h"

#include <climits>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {

namespace {

const std::string_view kBom = "\xEF\xBB\xBF";

struct Line {
    std::string text;
    std::string end; // "\n", "\r\n", or for the last line "\r" or nothing
};

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    return EqualsNoCase(a, b);
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line[0] != '[')
        return std::nullopt;
    const auto close = line.find(']');
    // A missing ']' takes the rest of the line: "[ Main ]" gives "Main", "[abc" gives "abc".
    return Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// Key and value of a "key=value" line; comments and other lines have none.
std::optional<std::pair<std::string_view, std::string_view>> EntryOf(std::string_view line)
{
    line = Trim(line);
    // ';' starts a comment; a '[' line is a header even without ']'.
    if (line.empty() || line[0] == ';' || line[0] == '[')
        return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    // Splits at the first '=', so values may hold more: "a = b=c" gives key "a" and value "b=c".
    return std::make_pair(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
}

struct IniText {
    bool bom = false;
    std::vector<Line> lines;
};

IniText Parse(const std::string& bytes)
{
    IniText ini;
    std::string_view rest = bytes;
    if (rest.substr(0, kBom.size()) == kBom) {
        ini.bom = true;
        rest.remove_prefix(kBom.size());
    }
    // A file ending in "\n" gets no empty last line. "a\r\nb" gives "a" ending "\r\n" and "b"
    // ending nothing.
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        Line line;
        if (newline == std::string_view::npos) {
            line.text = std::string(rest);
            rest = {};
        } else {
            line.text = std::string(rest.substr(0, newline));
            line.end = "\n";
            rest.remove_prefix(newline + 1);
        }
        // A carriage return ends a line too where no line feed follows it (the file's last line).
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = line.end.empty() ? "\r" : "\r\n";
        }
        ini.lines.push_back(std::move(line));
    }
    return ini;
}

// Names are looked up trimmed, as the file's own names are read and as a write stores them.
std::optional<std::string> FindValue(const std::string& file, std::string_view section, std::string_view key)
{
    section = Trim(section);
    key = Trim(key);
    auto bytes = posix::ReadWholeFile(file);
    if (!bytes)
        return std::nullopt;
    const IniText ini = Parse(*bytes);
    bool inSection = false;
    bool seenSection = false;
    for (const auto& line : ini.lines) {
        if (auto name = SectionOf(line.text)) {
            // Once the matching section has been read, the next header ends the search.
            if (seenSection)
                break; // only the first section of that name counts
            inSection = SameName(*name, section);
            // seenSection turns true only on a match, so sections of other names before it are
            // passed over.
            seenSection = inSection;
            continue;
        }
        if (!inSection)
            continue;
        if (auto entry = EntryOf(line.text); entry && SameName(entry->first, key)) {
            std::string_view value = entry->second;
            // One pair of matching quotes is removed: 'x' gives x, while "x' stays as it is.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
    }
    return std::nullopt;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::u16string ReadIniString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                             const std::u16string& defaultValue)
{
    auto value = FindValue(ToNative(file), ToAnsi(section), ToAnsi(key));
    return value ? FromAnsi(*value) : defaultValue;
}

int ReadIniInt(const std::u16string& file, const std::u16string& section, const std::u16string& key, int defaultValue)
{
    auto value = FindValue(ToNative(file), ToAnsi(section), ToAnsi(key));
    if (!value)
        return defaultValue;
    // An optional sign, then digits; text after the digits is ignored, so "12abc" gives 12 and
    // "abc" the default.
    std::size_t i = 0;
    const bool negative = i < value->size() && (*value)[i] == '-';
    if (i < value->size() && ((*value)[i] == '-' || (*value)[i] == '+'))
        ++i;
    if (i >= value->size() || (*value)[i] < '0' || (*value)[i] > '9')
        return defaultValue;
    long long number = 0;
    for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
        number = number * 10 + ((*value)[i] - '0');
        // The cap at INT_MAX + 1 stops overflow and still lets "-2147483648" reach INT_MIN.
        if (number > static_cast<long long>(INT_MAX) + 1)
            number = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        number = -number;
    // "99999999999" gives INT_MAX, its negative INT_MIN.
    if (number > INT_MAX)
        number = INT_MAX;
    return static_cast<int>(number);
}

bool WriteIniString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                    const std::u16string& value)
{
    // The checks below refuse names the parser would read back differently: a ']' cuts a section
    // name short, a '=' splits the key elsewhere, and a leading ';' or '[' makes the key line a
    // comment or header.
    const std::string sectionText = ToAnsi(section);
    const std::string keyText = ToAnsi(key);
    const std::string valueText = ToAnsi(value);
    // A line break would smuggle lines of its own into the file.
    if (HasLineBreak(sectionText) || HasLineBreak(keyText) || HasLineBreak(valueText) || Trim(sectionText).empty() ||
        sectionText.find(']') != std::string::npos || Trim(keyText).empty() || keyText.find('=') != std::string::npos ||
        Trim(keyText)[0] == ';' || Trim(keyText)[0] == '[')
        return false;

    const std::string path = ToNative(file);
    bool missing = false;
    auto bytes = posix::ReadWholeFile(path, &missing);
    if (!bytes && !missing)
        return false; // something unreadable (or no regular file) is there: never write over it
    // A missing file parses to no lines and is written fresh.
    IniText ini = Parse(bytes.value_or(std::string()));
    std::string newline = "\n";
    // The first full line ending found sets the style of added lines; without one, "\n" is used.
    for (const auto& line : ini.lines) {
        if (line.end == "\n" || line.end == "\r\n") {
            newline = line.end;
            break;
        }
    }
    // The value goes in untrimmed, but reads trim it, so outer spaces do not come back.
    const std::string entry = std::string(Trim(keyText)) + "=" + valueText;

    std::optional<std::size_t> sectionLine;
    std::optional<std::size_t> keyLine;
    // Tracks the section's last non-blank line, so a new key goes before blank lines that separate
    // it from the next section.
    std::size_t lastContent = 0;
    for (std::size_t i = 0; i < ini.lines.size(); ++i) {
        const std::string& text = ini.lines[i].text;
        if (auto name = SectionOf(text)) {
            if (sectionLine)
                break;
            if (SameName(*name, Trim(sectionText))) {
                sectionLine = i;
                lastContent = i;
            }
            continue;
        }
        if (!sectionLine)
            continue;
        if (!Trim(text).empty())
            lastContent = i;
        if (auto found = EntryOf(text); found && SameName(found->first, Trim(keyText))) {
            keyLine = i;
            break;
        }
    }

    if (keyLine) {
        // The line keeps its ending; the key is rewritten trimmed, so " Key = a" becomes
        // "Key=new".
        ini.lines[*keyLine].text = entry;
    } else {
        // The last line gets a line end before the new lines. Where it ended in a lone carriage return and its
        // text ends in another, the end is CR LF: the next read takes one return off the text, as this one did.
        if (!ini.lines.empty() && (ini.lines.back().end.empty() || ini.lines.back().end == "\r")) {
            Line& last = ini.lines.back();
            const bool keepReturn = last.end == "\r" && !last.text.empty() && last.text.back() == '\r';
            last.end = keepReturn ? std::string("\r\n") : newline;
        }
        if (sectionLine) {
            // With "[A]", "x=1", "", "[B]", lastContent is 1, so the entry lands at index 2,
            // before the blank line.
            ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1), Line{entry, newline});
        } else {
            // With no matching section, a header and the entry go at the end.
            ini.lines.push_back(Line{"[" + std::string(Trim(sectionText)) + "]", newline});
            ini.lines.push_back(Line{entry, newline});
        }
    }

    std::string out = ini.bom ? std::string(kBom) : std::string();
    for (const auto& line : ini.lines)
        out += line.text + line.end;
    // An existing file keeps its mode; a new one gets 0600.
    return posix::ReplaceFile(path, out, 0600, true);
}

} // namespace platform
