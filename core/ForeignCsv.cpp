#include "core/ForeignCsv.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <csv.h>
#include <malloc.h>
#include <optional>

#include "platform/Secure.h"

namespace ForeignCsv {

namespace {

// The parser's field buffer holds passwords: growing or freeing it wipes the old bytes first. The parser grows it
// by a small step each time; doubling here keeps a huge field from being copied over and over.
void* WipingRealloc(void* old, std::size_t size)
{
    const std::size_t had = old ? malloc_usable_size(old) : 0;
    if (old && had >= size)
        return old;
    void* fresh = std::malloc(std::max(size, had * 2));
    if (!fresh || !old)
        return fresh;
    std::memcpy(fresh, old, std::min(had, size));
    SecureWipe(old, had);
    std::free(old);
    return fresh;
}

void WipingFree(void* block)
{
    if (block)
        SecureWipe(block, malloc_usable_size(block));
    std::free(block);
}

// Spaces are data (a password may begin or end with one); the library would trim them from unquoted fields.
int NoSpace(unsigned char)
{
    return 0;
}

struct Collector {
    Records* records;
    std::vector<std::string> row;
    std::size_t maxRecords;
    bool full = false;
};

void OnField(void* data, std::size_t length, void* context)
{
    auto* collector = static_cast<Collector*>(context);
    collector->row.emplace_back(static_cast<const char*>(data), length);
}

void OnRecord(int, void* context)
{
    auto* collector = static_cast<Collector*>(context);
    collector->records->rows.push_back(std::move(collector->row));
    collector->row.clear();
    if (collector->maxRecords != 0 && collector->records->rows.size() >= collector->maxRecords)
        collector->full = true;
}

// The parser's state after a field's opening quote and before its closing one (libcsv's FIELD_BEGUN).
constexpr int kFieldBegun = 2;

std::string Lower(std::string_view text)
{
    std::string lower;
    for (char c : text) {
        if (c != ' ' && c != '\t')
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return lower;
}

// Column indexes by lower-case name.
class Columns {
public:
    explicit Columns(const std::vector<std::string>& header)
    {
        for (const auto& name : header)
            names_.push_back(Lower(name));
    }
    bool Has(std::string_view name) const { return Index(name).has_value(); }
    std::optional<std::size_t> Index(std::string_view name) const
    {
        const auto found = std::find(names_.begin(), names_.end(), name);
        if (found == names_.end())
            return std::nullopt;
        return static_cast<std::size_t>(found - names_.begin());
    }
    // The field of `row` in the named column; empty when the row is shorter or the column missing.
    std::u16string Get(const std::vector<std::string>& row, std::string_view name) const
    {
        const auto index = Index(name);
        if (!index || *index >= row.size())
            return {};
        return FromFileText(row[*index]);
    }

private:
    std::vector<std::string> names_;
};

bool InRecycleBin(const std::u16string& groupPath)
{
    // KeePassXC writes the group path from the root group's name: "Passwords/Recycle Bin/...".
    const auto slash = groupPath.find(u'/');
    if (slash == std::u16string::npos)
        return false;
    const std::u16string_view below = std::u16string_view(groupPath).substr(slash + 1);
    return below == u"Recycle Bin" || below.rfind(u"Recycle Bin/", 0) == 0;
}

// Bitwarden joins several addresses with commas; the first is the login's.
std::u16string FirstAddress(std::u16string uris)
{
    return uris.substr(0, uris.find(u','));
}

} // namespace

Records::~Records()
{
    for (auto& row : rows)
        SecureWipe(row);
}

Records Parse(std::string_view bytes, std::size_t maxRecords)
{
    Records records;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") // a byte-order mark, as spreadsheet programs write
        bytes.remove_prefix(3);
    csv_parser parser{};
    if (csv_init(&parser, 0) != 0)
        return records;
    csv_set_space_func(&parser, NoSpace);
    csv_set_realloc_func(&parser, WipingRealloc);
    csv_set_free_func(&parser, WipingFree);
    Collector collector{&records, {}, maxRecords};
    // In slices, so that a record limit stops the reading early (the header of a large file).
    constexpr std::size_t kSlice = 4096;
    for (std::size_t at = 0; at < bytes.size() && !collector.full; at += kSlice) {
        const std::size_t length = std::min(kSlice, bytes.size() - at);
        if (csv_parse(&parser, bytes.data() + at, length, OnField, OnRecord, &collector) != length)
            break; // out of memory: what was read stands
    }
    if (!collector.full) {
        records.cutOff = parser.pstate == kFieldBegun && parser.quoted;
        csv_fini(&parser, OnField, OnRecord, &collector);
    }
    SecureWipe(collector.row);
    csv_free(&parser);
    return records;
}

ForeignFormat Recognise(const std::vector<std::string>& header)
{
    const Columns columns(header);
    if (columns.Has("type") && columns.Has("login_uri") && columns.Has("login_password"))
        return ForeignFormat::BitwardenCsv;
    if (columns.Has("group") && columns.Has("title") && columns.Has("username") && columns.Has("password") &&
        columns.Has("url"))
        return ForeignFormat::KeePassCsv;
    if (columns.Has("url") && columns.Has("username") && columns.Has("password") &&
        (columns.Has("httprealm") || columns.Has("formactionorigin") || columns.Has("guid")))
        return ForeignFormat::FirefoxCsv;
    if (columns.Has("name") && columns.Has("url") && columns.Has("username") && columns.Has("password"))
        return ForeignFormat::ChromiumCsv;
    return ForeignFormat::None;
}

ForeignReading Read(std::string_view bytes)
{
    ForeignReading reading;
    Records records = Parse(bytes);
    if (records.rows.empty())
        return reading;
    reading.format = Recognise(records.rows.front());
    if (reading.format == ForeignFormat::None)
        return reading;
    reading.status = ForeignReading::Status::Read;
    const Columns columns(records.rows.front());
    const std::size_t count = records.rows.size();
    for (std::size_t i = 1; i < count; ++i) {
        const auto& row = records.rows[i];
        const std::size_t place = i + 1;
        if (records.cutOff && i + 1 == count) {
            reading.skipped.push_back({place, SkipReason::CutOff});
            continue;
        }
        ForeignLogin login;
        login.place = place;
        switch (reading.format) {
        case ForeignFormat::ChromiumCsv:
            login.name = columns.Get(row, "name");
            login.url = columns.Get(row, "url");
            login.userName = columns.Get(row, "username");
            login.password = columns.Get(row, "password");
            break;
        case ForeignFormat::FirefoxCsv:
            login.url = columns.Get(row, "url");
            login.userName = columns.Get(row, "username");
            login.password = columns.Get(row, "password");
            break;
        case ForeignFormat::BitwardenCsv:
            if (columns.Get(row, "type") != u"login") {
                reading.skipped.push_back({place, SkipReason::OtherKind});
                continue;
            }
            login.name = columns.Get(row, "name");
            login.url = FirstAddress(columns.Get(row, "login_uri"));
            login.userName = columns.Get(row, "login_username");
            login.password = columns.Get(row, "login_password");
            break;
        case ForeignFormat::KeePassCsv:
            if (InRecycleBin(columns.Get(row, "group"))) {
                reading.skipped.push_back({place, SkipReason::RecycleBin});
                continue;
            }
            login.name = columns.Get(row, "title");
            login.url = columns.Get(row, "url");
            login.userName = columns.Get(row, "username");
            login.password = columns.Get(row, "password");
            break;
        default:
            break;
        }
        AddLoginOrSkip(reading, std::move(login));
    }
    return reading;
}

} // namespace ForeignCsv
