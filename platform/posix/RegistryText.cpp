/*
 * Reads and writes the text of a .reg file so that a rewrite keeps the file's own lines.
 * ParseRegistryText splits the input into RegLine records, each tied to the key section it falls
 * in. It builds a RegDocument whose keys and values are found by ASCII-lowered name, and each
 * value read remembers its line and loaded data. Callers then change the document through AddKey,
 * Set, Erase and EraseKey. FormatRegistryText walks the stored lines again, rewrites only changed
 * values, drops erased ones, and inserts new values and new keys.
 */
#include "platform/posix/RegistryText.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/Text.h"

namespace platform::posix {

namespace {

const char* const kHeader = "Windows Registry Editor Version 5.00";
const std::size_t kWrapColumn = 76;

std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// A quoted string at the start of `text` with \\ and \" escapes; `text` moves past the closing quote.
std::optional<std::string> TakeQuoted(std::string_view& text)
{
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            out += text[++i];
        } else if (c == '"') {
            text.remove_prefix(i + 1);
            return out;
        } else {
            out += c;
        }
    }
    // Without a closing quote the result is nullopt and text is not moved.
    return std::nullopt;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Takes comma-separated bytes of exactly two hex digits each, skipping spaces and tabs. So "01,
// 2f" gives {0x01, 0x2f}, while "1,02" fails. A trailing comma is accepted, and empty text gives
// no bytes.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : text) {
        if (c == ' ' || c == '\t')
            continue;
        if (c == ',') {
            if (digits.size() != 2)
                return std::nullopt;
            bytes.push_back(static_cast<std::uint8_t>(HexDigit(digits[0]) * 16 + HexDigit(digits[1])));
            digits.clear();
            continue;
        }
        if (HexDigit(c) < 0)
            return std::nullopt;
        digits += c;
    }
    // The last byte has no comma after it.
    if (!digits.empty()) {
        if (digits.size() != 2)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(HexDigit(digits[0]) * 16 + HexDigit(digits[1])));
    }
    return bytes;
}

std::optional<std::uint32_t> ParseHexNumber(std::string_view text, std::size_t maxDigits)
{
    // With maxDigits 8 the value always fits in 32 bits, so the loop cannot overflow.
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The data part of a value line ("..."/dword:/hex(..):); nullopt for deletions and anything unreadable.
std::optional<RegValue> ParseData(std::string_view text)
{
    text = TrimLeft(TrimRight(text));
    if (!text.empty() && text.front() == '"') {
        auto quoted = TakeQuoted(text);
        // Anything other than whitespace after the closing quote makes the line unreadable.
        if (!quoted || !TrimLeft(text).empty())
            return std::nullopt;
        return RegValue::String(FromAnsi(*quoted));
    }
    // rfind(prefix, 0) == 0 is a prefix test; "dword:0000002a" gives 42, while nine or more digits
    // fail.
    if (text.rfind("dword:", 0) == 0) {
        auto number = ParseHexNumber(text.substr(6), 8);
        if (!number)
            return std::nullopt;
        return RegValue::Dword(*number);
    }
    RegValue value;
    if (text.rfind("hex:", 0) == 0) {
        value.type = REG_BINARY;
        text.remove_prefix(4);
    } else if (text.rfind("hex(", 0) == 0) {
        // The type is hex between the parentheses: "hex(2):41,00" gives type 2 and bytes {0x41,
        // 0x00}.
        const auto close = text.find("):");
        if (close == std::string_view::npos)
            return std::nullopt;
        auto type = ParseHexNumber(text.substr(4, close - 4), 8);
        if (!type)
            return std::nullopt;
        value.type = *type;
        text.remove_prefix(close + 2);
    } else {
        return std::nullopt;
    }
    auto bytes = ParseHexBytes(text);
    if (!bytes)
        return std::nullopt;
    value.data = std::move(*bytes);
    return value;
}

// Mirrors TakeQuoted: only backslash and double quote get a backslash in front.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// The text of a REG_SZ that can be written in quotes and read back to the same bytes.
std::optional<std::u16string> QuotableText(const RegValue& value)
{
    const auto& data = value.data;
    // Data must be UTF-16LE with exactly one terminating zero unit. Bytes 41 00 42 00 00 00 give
    // "AB", but 41 00 00 00 00 00 fails at the inner zero. Text that fails here is written in the
    // hex form instead.
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)
        return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i + 2 < data.size(); i += 2) {
        const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0)
            return std::nullopt;
        text += c;
    }
    // Line breaks, NUL or text that does not survive ToAnsi and back would not read back the same.
    if (!FitsQuotedText(text))
        return std::nullopt;
    return text;
}

void AppendHex(std::string& out, std::size_t lineStart, const std::vector<std::uint8_t>& bytes)
{
    // Lowercase two-digit bytes joined by commas. Once the current line reaches kWrapColumn
    // characters, a backslash, newline and two spaces start the next line.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        out += digits;
        if (i + 1 == bytes.size())
            break;
        out += ',';
        if (out.size() - lineStart >= kWrapColumn) {
            out += "\\\n  ";
            // The line starts after the newline, so the two indent spaces count toward the next
            // line's width.
            lineStart = out.size() - 2;
        }
    }
}

std::string FormatValue(const std::u16string& name, const RegValue& value)
{
    // The default value, with an empty name, is written as @.
    std::string out = name.empty() ? std::string("@") : "\"" + Escape(ToAnsi(name)) + "\"";
    out += '=';
    if (value.type == REG_SZ) {
        // A REG_SZ that cannot be quoted exactly falls through to the hex(...) form with its type
        // number.
        if (auto text = QuotableText(value))
            return out + "\"" + Escape(ToAnsi(*text)) + "\"\n";
    }
    // Data is little-endian: bytes 2a 00 00 00 give dword:0000002a. Any other size falls back to
    // hex(...).
    if (value.type == REG_DWORD && value.data.size() == 4) {
        char number[16];
        std::snprintf(number, sizeof number, "dword:%08x",
                      static_cast<unsigned>(std::uint32_t{value.data[0]} | (std::uint32_t{value.data[1]} << 8) |
                                            (std::uint32_t{value.data[2]} << 16) |
                                            (std::uint32_t{value.data[3]} << 24)));
        return out + number + "\n";
    }
    if (value.type == REG_BINARY) {
        out += "hex:";
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
        out += prefix;
    }
    // lineStart 0 counts the name and prefix too, so the first line wraps sooner by their length.
    AppendHex(out, 0, value.data);
    return out + "\n";
}

// Orders keys by their path, level by level, so that a key comes right before its sub-keys.
bool KeyBefore(const std::u16string& a, const std::u16string& b)
{
    const std::size_t length = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        // A backslash sorts as 0, below every other character, and letters compare without case.
        // So "A\B" comes before "A-C", and A's sub-keys stay right after A.
        const char16_t x = a[i] == u'\\' ? char16_t(0) : AsciiLower(a[i]);
        const char16_t y = b[i] == u'\\' ? char16_t(0) : AsciiLower(b[i]);
        if (x != y)
            return x < y;
    }
    // On a shared prefix the shorter path, the parent, comes first.
    return a.size() < b.size();
}

std::string Utf16LeToUtf8(std::string_view bytes)
{
    std::u16string text;
    // An odd trailing byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return ToAnsi(text);
}

// Whether the last line of `text` ends in the hex value's continuation mark.
bool EndsInContinuation(std::string_view text)
{
    // A final newline is dropped first, so the last line that has text is the one examined.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    const auto lineStart = text.rfind('\n');
    text = TrimRight(text.substr(lineStart == std::string_view::npos ? 0 : lineStart + 1));
    return !text.empty() && text.back() == '\\';
}

} // namespace

namespace {

// UTF-8 text as UTF-16, when it converts back to the very same bytes.
std::optional<std::u16string> ExactText(std::string_view bytes)
{
    std::u16string text = FromAnsi(bytes);
    // Refusing text that does not convert back keeps a rewrite from changing the bytes of that
    // name or path.
    if (ToAnsi(text) != bytes)
        return std::nullopt;
    return text;
}

} // namespace

RegValueEntry* RegKeyEntry::Find(std::u16string_view name)
{
    // index_ maps each lowered name to its position in values_.
    const auto found = index_.find(AsciiLowered(name));
    return found == index_.end() ? nullptr : &values_[found->second];
}

const RegValueEntry* RegKeyEntry::Find(std::u16string_view name) const
{
    return const_cast<RegKeyEntry*>(this)->Find(name);
}

RegValueEntry& RegKeyEntry::Set(const std::u16string& name, const RegValue& value)
{
    // An existing name keeps its spelling and position; only the value changes.
    if (RegValueEntry* existing = Find(name)) {
        existing->value = value;
        return *existing;
    }
    index_.emplace(AsciiLowered(name), values_.size());
    // kNoLine marks a value with no line in the file, which FormatRegistryText inserts as new.
    values_.push_back(RegValueEntry{name, value, std::nullopt, kNoLine});
    return values_.back();
}

bool RegKeyEntry::Erase(std::u16string_view name)
{
    const auto found = index_.find(AsciiLowered(name));
    if (found == index_.end())
        return false;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(found->second));
    // The erase shifts every later position down by one, so the whole index is rebuilt.
    index_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i)
        index_.emplace(AsciiLowered(values_[i].name), i);
    return true;
}

RegKeyEntry* RegDocument::FindKey(std::u16string_view path)
{
    const auto found = index_.find(AsciiLowered(path));
    return found == index_.end() ? nullptr : &keys_[found->second];
}

const RegKeyEntry* RegDocument::FindKey(std::u16string_view path) const
{
    return const_cast<RegDocument*>(this)->FindKey(path);
}

RegKeyEntry& RegDocument::AddKey(const std::u16string& path, bool fromFile)
{
    // A path already present in any case returns that entry, and fromFile is ignored.
    if (RegKeyEntry* existing = FindKey(path))
        return *existing;
    index_.emplace(AsciiLowered(path), keys_.size());
    keys_.emplace_back(path, fromFile);
    return keys_.back();
}

void RegDocument::EraseKey(RegKeyEntry& key)
{
    // The entry stays in keys_ so stored positions in lines stay valid. Only the index forgets it,
    // so a later AddKey of the same path creates a fresh entry.
    index_.erase(AsciiLowered(key.path));
    key.erased = true;
}

bool SameRegName(std::u16string_view a, std::u16string_view b)
{
    return EqualsNoCase(a, b);
}

bool FitsQuotedText(std::u16string_view text)
{
    for (char16_t c : text) {
        // CR, LF or NUL would break the one-line quoted form.
        if (c == u'\r' || c == u'\n' || c == 0)
            return false;
    }
    return FromAnsi(ToAnsi(text)) == text;
}

RegDocument ParseRegistryText(const std::string& input)
{
    RegDocument document;
    std::string converted;
    std::string_view text = input;
    if (text.rfind("\xFF\xFE", 0) == 0) { // a file saved by the system's own editor is UTF-16LE; written as UTF-8
        converted = Utf16LeToUtf8(text.substr(2));
        text = converted;
    } else if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        // A UTF-8 BOM is kept so the rewrite starts with it again. A UTF-16 input leaves bom unset
        // and is written back as UTF-8.
        document.bom = "\xEF\xBB\xBF";
        text.remove_prefix(3);
    }

    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        // A trailing \r stays in the raw text, so CRLF lines are written back as CRLF; TrimRight
        // removes it only when the line is read.
        lines.push_back(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    }

    std::size_t current = kNoLine; // the key whose section we are in
    for (std::size_t i = 0; i < lines.size(); ++i) {
        RegLine entry;
        entry.text = std::string(lines[i]);
        std::string_view line = TrimRight(TrimLeft(lines[i]));
        if (!line.empty() && line.front() == '[') {
            // Any bracket line ends the current section. Lines after a header that is not read as
            // a key belong to no key.
            current = kNoLine;
            std::optional<std::u16string> path;
            // "[]" and the deletion form "[-...]" are kept as plain text.
            if (line.back() == ']' && line.size() >= 3 && line[1] != '-')
                path = ExactText(line.substr(1, line.size() - 2));
            if (path) {
                RegKeyEntry& key = document.AddKey(*path, true);
                // The key's position is stored, not a pointer, so lines stay tied to it as keys_
                // grows.
                current = static_cast<std::size_t>(&key - document.Keys().data());
                entry.kind = RegLine::Kind::Header;
            }
            entry.key = current;
            document.lines.push_back(std::move(entry));
            continue;
        }
        entry.key = current;
        // Blank lines, comments and lines outside any section are kept verbatim and never
        // rewritten.
        if (current == kNoLine || line.empty() || (line.front() != '"' && line.front() != '@')) {
            document.lines.push_back(std::move(entry));
            continue;
        }

        std::string_view rest = line;
        std::optional<std::u16string> name;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
            name = std::u16string();
        } else if (auto quoted = TakeQuoted(rest)) {
            // A name that would not convert back exactly leaves the line as plain text.
            name = ExactText(*quoted);
        }
        rest = TrimLeft(rest);
        if (!name || rest.empty() || rest.front() != '=') {
            document.lines.push_back(std::move(entry));
            continue;
        }
        rest.remove_prefix(1);
        std::string data(TrimLeft(rest));
        // Only hex data can span lines; quoted strings and dwords end on their own line.
        if (data.rfind("hex", 0) == 0) {
            // A line continues on the next when it ends in a backslash; whether the next does is its own end.
            bool continued = !data.empty() && data.back() == '\\';
            while (continued && i + 1 < lines.size()) {
                data.pop_back();
                ++i;
                const std::string_view next = TrimRight(TrimLeft(lines[i]));
                data += next;
                continued = !next.empty() && next.back() == '\\';
                // The raw text keeps every continuation line, so an unchanged value is written
                // back exactly.
                entry.text += '\n';
                entry.text += lines[i];
            }
            // A mark on the file's last line continues nothing: the value ends there, as it does once a line
            // (such as a value added after it) follows.
            if (continued)
                data.pop_back();
        }
        if (auto value = ParseData(data)) {
            entry.kind = RegLine::Kind::Value;
            entry.valueName = *name;
            // Set replaces an earlier value of the same name, so the last line wins. Its line
            // index moves here, and earlier lines for that name are written back unchanged.
            RegValueEntry& stored = document.Keys()[current].Set(*name, *value);
            stored.loaded = std::move(*value);
            // This is the index the entry gets when it is pushed just below.
            stored.line = document.lines.size();
        }
        document.lines.push_back(std::move(entry));
    }
    return document;
}

std::string FormatRegistryText(const RegDocument& document)
{
    const auto& keys = document.Keys();
    // Where each key's new values go: after its first header (the default value) and after the last line of
    // its sections that is not blank (the others).
    std::vector<std::size_t> firstHeader(keys.size(), kNoLine);
    std::vector<std::size_t> lastContent(keys.size(), kNoLine);
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const RegLine& line = document.lines[i];
        if (line.key == kNoLine)
            continue;
        if (line.kind == RegLine::Kind::Header && firstHeader[line.key] == kNoLine)
            firstHeader[line.key] = i;
        if (!TrimLeft(TrimRight(line.text)).empty())
            lastContent[line.key] = i;
    }
    // Writes the key's values that have no line in the file. defaultValue picks either the @ value
    // alone or all of the named ones.
    const auto appendNew = [](std::string& out, const RegKeyEntry& key, bool defaultValue) {
        bool first = true;
        for (const auto& entry : key.Values()) {
            if (entry.line != kNoLine || entry.name.empty() != defaultValue)
                continue;
            // A line the reader did not understand may end in a continuation mark with nothing after it; a
            // blank line ends it, or the reader would take the new value for its continuation.
            if (first && EndsInContinuation(out))
                out += '\n';
            first = false;
            out += FormatValue(entry.name, entry.value);
        }
    };

    std::string out = document.bom;
    // An empty input gets the standard header line and a blank line before any sections.
    if (document.lines.empty())
        out += std::string(kHeader) + "\n\n";
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const RegLine& line = document.lines[i];
        const RegKeyEntry* key = line.key == kNoLine ? nullptr : &keys[line.key];
        if (key && key->erased)
            continue; // the whole section goes with its key
        if (line.kind == RegLine::Kind::Value) {
            const RegValueEntry* entry = key->Find(line.valueName);
            if (!entry)
                continue; // deleted: every line that set it goes
            // Only the line that last set the value is rewritten, and only when its type or data
            // differ from what was loaded. A value set back to its loaded data keeps its original
            // spelling.
            if (entry->line == i && !(entry->loaded && entry->loaded->type == entry->value.type &&
                                      entry->loaded->data == entry->value.data))
                out += FormatValue(entry->name, entry->value);
            else
                out += line.text + "\n"; // unchanged, or a line a later one overrides
        } else {
            out += line.text + "\n";
        }
        // The default value goes right after the header. When the header is also the last content
        // line, @ comes before the named values.
        if (key && i == firstHeader[line.key])
            appendNew(out, *key, true);
        if (key && i == lastContent[line.key])
            appendNew(out, *key, false);
    }

    // Keys new to the file, a key right before its sub-keys.
    std::vector<const RegKeyEntry*> added;
    for (const auto& key : keys) {
        // Keys not marked loaded and not erased get new sections after every existing line.
        if (!key.loaded && !key.erased)
            added.push_back(&key);
    }
    // stable_sort keeps the order of adding among paths that KeyBefore treats as equal.
    std::stable_sort(added.begin(), added.end(),
                     [](const RegKeyEntry* a, const RegKeyEntry* b) { return KeyBefore(a->path, b->path); });
    for (const RegKeyEntry* key : added) {
        // Each new section follows a blank line. The size check skips output that holds no more
        // than the BOM and one character.
        if (out.size() >= document.bom.size() + 2 && out.compare(out.size() - 2, 2, "\n\n") != 0)
            out += "\n";
        // The path is written as stored, in the case each level was created with.
        out += "[" + ToAnsi(key->path) + "]\n";
        appendNew(out, *key, true);
        appendNew(out, *key, false);
        out += "\n";
    }
    return out;
}

} // namespace platform::posix
