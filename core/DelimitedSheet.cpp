/*
 * Keeps a sheet as rows of UTF-16 text in memory and moves them to and from the file as whole byte
 * strings. Each change is written through at once unless a batch holds it back. Rows are split
 * into fields only when asked for, and joined from fields when added. Every buffer that held file
 * content, the rows included, is wiped before it is dropped.
 */
#include "core/DelimitedSheet.h"

#include "platform/SafeFile.h"
#include "platform/Secure.h"

namespace {

constexpr char16_t kQuote = u'"';
constexpr std::u16string_view kRowEnd = u"\r\n";

// Splits at every occurrence of `delimiter` (not empty), left to right.
void SplitAt(std::u16string_view text, std::u16string_view delimiter, DelimitedSheet::Fields& fields)
{
    // For example, "a,,b" split at "," gives a, an empty field and b; a text without the delimiter
    // gives itself as one field.
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::u16string_view::npos) {
            fields.emplace_back(text.substr(start));
            return;
        }
        fields.emplace_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
}

void WipeAll(std::vector<std::u16string>& texts)
{
    for (auto& text : texts)
        SecureWipe(text);
    texts.clear();
}

} // namespace

DelimitedSheet::~DelimitedSheet()
{
    Wipe();
}

void DelimitedSheet::Wipe()
{
    WipeAll(rows_);
}

bool DelimitedSheet::OpenFile(const std::u16string& path, const std::u16string& separator)
{
    path_ = path;
    separator_ = separator;
    // The old rows are wiped even when the read then fails, and the remembered path and separator
    // stay for a later write.
    Wipe();
    std::optional<std::string> bytes = platform::ReadFileBytes(path);
    if (!bytes)
        return false;
    ReadBytes(*bytes);
    SecureWipe(*bytes);
    return true;
}

void DelimitedSheet::NewFile(const std::u16string& path, const std::u16string& separator)
{
    path_ = path;
    separator_ = separator;
    Wipe();
}

void DelimitedSheet::ReadBytes(std::string_view bytes)
{
    Wipe();
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Two bytes per code unit, low byte first; an odd last byte is no code unit.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    std::size_t start = 0;
    while (start < text.size()) {
        // A CR LF at the very end leaves start at the end, so no empty row follows it; a\r\n\r\nb
        // gives the rows a, an empty row and b.
        const std::size_t end = text.find(kRowEnd, start);
        if (end == std::u16string::npos) {
            rows_.emplace_back(text, start); // a last line without CR LF is still a row
            break;
        }
        rows_.emplace_back(text, start, end - start);
        start = end + kRowEnd.size();
    }
    SecureWipe(text);
}

std::string DelimitedSheet::Bytes() const
{
    std::size_t units = 0;
    for (const auto& row : rows_)
        units += row.size() + kRowEnd.size();
    std::string bytes;
    bytes.reserve(units * 2);
    const auto put = [&bytes](char16_t unit) {
        // Low byte first, the reverse of ReadBytes: u'é' (0x00E9) goes out as E9 then 00.
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
    };
    for (const auto& row : rows_) {
        for (const char16_t unit : row)
            put(unit);
        for (const char16_t unit : kRowEnd)
            put(unit);
    }
    return bytes;
}

bool DelimitedSheet::ClearAll()
{
    Wipe();
    return batch_ || WriteFile();
}

bool DelimitedSheet::SetHeader(const Fields& names)
{
    // A sheet that already has rows refuses a header and touches neither rows nor file.
    if (!rows_.empty())
        return false;
    rows_.push_back(JoinRow(names, separator_));
    return batch_ || WriteFile();
}

bool DelimitedSheet::AppendRow(const Fields& values)
{
    rows_.push_back(JoinRow(values, separator_));
    return batch_ || WriteFile();
}

bool DelimitedSheet::GetRow(std::size_t n, Fields& fields) const
{
    // Row n is rows_[n - 1]; n of 0 has no row and is refused.
    if (n == 0 || n > rows_.size())
        return false;
    SplitRow(rows_[n - 1], separator_, fields);
    return true;
}

bool DelimitedSheet::WriteFile()
{
    // The batch ends before the write, so even after a failed write later changes are written
    // through.
    batch_ = false;
    std::string bytes = Bytes();
    const bool written = platform::ReplaceFilePrivately(path_, bytes);
    SecureWipe(bytes);
    return written;
}

std::u16string DelimitedSheet::JoinRow(const Fields& fields, std::u16string_view separator)
{
    std::u16string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0)
            row += separator;
        row += kQuote;
        row += fields[i];
        row += kQuote;
    }
    return row;
}

void DelimitedSheet::SplitRow(std::u16string_view text, std::u16string_view separator, Fields& fields)
{
    WipeAll(fields);
    std::u16string quoted;
    quoted += kQuote;
    quoted += separator;
    quoted += kQuote;
    if (!separator.empty() && text.find(quoted) != std::u16string_view::npos) {
        SplitAt(text, quoted, fields);
        // The row "a","b" splits at the three characters quote, comma, quote into "a and b", and
        // trimming the outer quotes leaves a and b.
        if (!fields.front().empty())
            fields.front().erase(0, 1);
        if (!fields.back().empty())
            fields.back().pop_back();
        return;
    }
    if (!separator.empty() && text.find(separator) != std::u16string_view::npos) {
        // The row "a",b holds no quote, comma, quote, so it splits at the comma into "a" with its
        // quotes kept, and b.
        SplitAt(text, separator, fields);
        return;
    }
    std::u16string_view field = text;
    if (field.size() >= 2 && field.front() == kQuote && field.back() == kQuote)
        field = field.substr(1, field.size() - 2);
    else if (field.size() == 1 && field.front() == kQuote)
        field = {};
    fields.emplace_back(field);
}
