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

char16_t Fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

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
    if (!digits.empty()) {
        if (digits.size() != 2)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(HexDigit(digits[0]) * 16 + HexDigit(digits[1])));
    }
    return bytes;
}

std::optional<std::uint32_t> ParseHexNumber(std::string_view text, std::size_t maxDigits)
{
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
        if (!quoted || !TrimLeft(text).empty())
            return std::nullopt;
        return RegValue::String(FromAnsi(*quoted));
    }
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
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)
        return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i + 2 < data.size(); i += 2) {
        const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0)
            return std::nullopt;
        text += c;
    }
    if (!FitsQuotedText(text))
        return std::nullopt;
    return text;
}

void AppendHex(std::string& out, std::size_t lineStart, const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        out += digits;
        if (i + 1 == bytes.size())
            break;
        out += ',';
        if (out.size() - lineStart >= kWrapColumn) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
    }
}

std::string FormatValue(const std::u16string& name, const RegValue& value)
{
    std::string out = name.empty() ? std::string("@") : "\"" + Escape(ToAnsi(name)) + "\"";
    out += '=';
    if (value.type == REG_SZ) {
        if (auto text = QuotableText(value))
            return out + "\"" + Escape(ToAnsi(*text)) + "\"\n";
    }
    if (value.type == REG_DWORD && value.data.size() == 4) {
        char number[16];
        std::snprintf(number, sizeof number, "dword:%08x",
                      static_cast<unsigned>(value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                            (static_cast<std::uint32_t>(value.data[3]) << 24)));
        return out + number + "\n";
    }
    if (value.type == REG_BINARY) {
        out += "hex:";
    } else {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
        out += prefix;
    }
    AppendHex(out, 0, value.data);
    return out + "\n";
}

// Orders keys by their path, level by level, so that a key comes right before its sub-keys.
bool KeyBefore(const std::u16string& a, const std::u16string& b)
{
    const std::size_t length = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t x = a[i] == u'\\' ? char16_t(0) : Fold(a[i]);
        const char16_t y = b[i] == u'\\' ? char16_t(0) : Fold(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

std::string Utf16LeToUtf8(std::string_view bytes)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return ToAnsi(text);
}

} // namespace

bool SameRegName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    }
    return true;
}

bool FitsQuotedText(std::u16string_view text)
{
    for (char16_t c : text) {
        if (c == u'\r' || c == u'\n' || c == 0)
            return false;
    }
    return FromAnsi(ToAnsi(text)) == text;
}

RegDocument ParseRegistryText(const std::string& input)
{
    std::string converted;
    std::string_view text = input;
    if (text.rfind("\xFF\xFE", 0) == 0) { // a file saved by the system's own editor is UTF-16LE
        converted = Utf16LeToUtf8(text.substr(2));
        text = converted;
    } else if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.remove_prefix(3);
    }

    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        lines.push_back(text.substr(0, newline));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    }

    RegDocument document;
    RegKeyEntry* current = nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = TrimRight(TrimLeft(lines[i]));
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            current = nullptr;
            if (line.back() != ']' || line.size() < 3 || line[1] == '-')
                continue;
            const std::u16string path = FromAnsi(line.substr(1, line.size() - 2));
            auto found = std::find_if(document.keys.begin(), document.keys.end(),
                                      [&](const RegKeyEntry& key) { return SameRegName(key.path, path); });
            if (found == document.keys.end()) {
                document.keys.push_back(RegKeyEntry{path, {}});
                current = &document.keys.back();
            } else {
                current = &*found;
            }
            continue;
        }
        if (!current || (line.front() != '"' && line.front() != '@'))
            continue;

        std::string_view rest = line;
        std::u16string name;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else {
            auto quoted = TakeQuoted(rest);
            if (!quoted)
                continue;
            name = FromAnsi(*quoted);
        }
        rest = TrimLeft(rest);
        if (rest.empty() || rest.front() != '=')
            continue;
        rest.remove_prefix(1);
        std::string data(TrimLeft(rest));
        if (data.rfind("hex", 0) == 0) {
            while (!data.empty() && data.back() == '\\' && i + 1 < lines.size()) {
                data.pop_back();
                data += TrimRight(TrimLeft(lines[++i]));
            }
        }
        auto value = ParseData(data);
        if (!value)
            continue;
        auto existing = std::find_if(current->values.begin(), current->values.end(),
                                     [&](const auto& entry) { return SameRegName(entry.first, name); });
        if (existing == current->values.end())
            current->values.emplace_back(name, std::move(*value));
        else
            existing->second = std::move(*value);
    }
    return document;
}

std::string FormatRegistryText(const RegDocument& document)
{
    std::vector<const RegKeyEntry*> keys;
    for (const auto& key : document.keys)
        keys.push_back(&key);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const RegKeyEntry* a, const RegKeyEntry* b) { return KeyBefore(a->path, b->path); });

    std::string out = std::string(kHeader) + "\n\n";
    for (const RegKeyEntry* key : keys) {
        out += "[" + ToAnsi(key->path) + "]\n";
        for (const auto& [name, value] : key->values) {
            if (name.empty())
                out += FormatValue(name, value);
        }
        for (const auto& [name, value] : key->values) {
            if (!name.empty())
                out += FormatValue(name, value);
        }
        out += "\n";
    }
    return out;
}

} // namespace platform::posix
