// A backup file as the import reads it: UTF-16LE bytes split into rows, each row split into fields by the
// reading rule, each data row classified, and the value field decoded along the import's value chain (Base64
// into the chain's 2048-byte buffer, then read as a field list). A file that is made of whole rows must write
// back to the very same bytes. What the import would store, exported again as the export writes it (entries the
// format cannot carry left out), must import as the very same entries: the round trip.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/Base64.h"
#include "core/DelimitedSheet.h"
#include "core/FieldList.h"
#include "core/VaultBackup.h"
#include "platform/Text.h"

namespace {

constexpr std::size_t kBufferSize = 2048;

void CheckValue(const std::u16string& value)
{
    const std::string text = platform::ToAnsi(value);
    if (text.size() >= kBufferSize)
        return; // the import refuses such a value before decoding it
    std::array<std::uint8_t, kBufferSize> bytes{};
    std::size_t length = 0;
    if (!Base64Decode(text, bytes.data(), bytes.size(), length))
        return;
    if (length > bytes.size())
        std::abort();
    static_cast<void>(DecodeFieldList(bytes.data(), length));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DelimitedSheet sheet;
    sheet.ReadBytes(bytes);

    const bool wholeRows =
        size % 2 == 0 && (size == 0 || (size >= 4 && bytes.substr(size - 4) == std::string_view("\r\0\n\0", 4)));
    if (wholeRows && sheet.Bytes() != bytes)
        std::abort();

    std::vector<DelimitedSheet::Fields> exported; // the entries the export would write, in order
    DelimitedSheet::Fields fields;
    for (std::size_t r = 1; sheet.GetRow(r, fields); ++r) {
        if (fields.empty())
            std::abort(); // every row has at least one field
        if (VaultBackup::ClassifyRow(sheet.RowText(r), fields) != VaultBackup::RowKind::Entry)
            continue;
        static_cast<void>(VaultBackup::AddressBreaksLine(fields[1]));
        CheckValue(fields[3]);
        // What the export writes from these fields reads back as the same fields unless a field holds the
        // separator between quotes, ends with a quote and a comma, or (the first field) begins with a comma and a
        // quote once the separator's quote follows it (so also a first field that is a lone comma): the file
        // format cannot tell those from a field boundary.
        const std::u16string row = DelimitedSheet::JoinRow(fields, u",");
        bool plain = (fields[0] + u"\"").rfind(u",\"", 0) != 0;
        for (const auto& field : fields) {
            const bool endsQuoteComma = field.size() >= 2 && field[field.size() - 2] == u'"' && field.back() == u',';
            plain = plain && field.find(u"\",\"") == std::u16string::npos && !endsQuoteComma;
        }
        DelimitedSheet::Fields again;
        DelimitedSheet::SplitRow(row, u",", again);
        if (plain && again != fields)
            std::abort();
        if (r >= 2) {
            DelimitedSheet::Fields entry(fields.begin(), fields.begin() + VaultBackup::kFieldCount);
            if (VaultBackup::FormatCarries(entry))
                exported.push_back(std::move(entry));
        }
    }

    DelimitedSheet out;
    out.NewFile(u"", VaultBackup::kSeparator);
    out.BeginBatch();
    static_cast<void>(out.SetHeader({u"SSONAME", u"URL", u"AUTO", u"VALUE"}));
    for (const auto& entry : exported)
        static_cast<void>(out.AppendRow(entry));
    DelimitedSheet back;
    back.ReadBytes(out.Bytes());
    std::size_t restored = 0;
    for (std::size_t r = 2; back.GetRow(r, fields); ++r) {
        const auto kind = VaultBackup::ClassifyRow(back.RowText(r), fields);
        if (kind == VaultBackup::RowKind::Empty)
            continue;
        if (kind != VaultBackup::RowKind::Entry || restored >= exported.size() || fields != exported[restored])
            std::abort();
        ++restored;
    }
    if (restored != exported.size())
        std::abort();
    return 0;
}
