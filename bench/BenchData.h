/*
 * Writes the same numbered sites as matching inputs for both sides of a comparison: a vault backup
 * through DelimitedSheet, a KeePass XML file and a CSV file written as raw text. Site i gets the
 * name from SiteNumber(i) and the same user, password and login address in every format, so each
 * side loads identical data. The XML generator is seeded with a fixed number, so repeated runs
 * produce byte-identical files.
 */
#pragma once
// The sites both sides of a benchmark work on: N sites "site00000"... with a user name and a password, as an
// Orvanta backup file and as a KeePass XML file.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "core/Base64.h"
#include "core/DelimitedSheet.h"
#include "core/FieldList.h"
#include "core/SiteTable.h"
#include "core/VaultBackup.h"
#include "platform/Text.h"

namespace bench {

// Pads to five digits: 7 gives "00007" and 12345 stays as is; 123456 gets no padding and keeps six
// digits, because the padding count falls to zero.
inline std::string SiteNumber(int i)
{
    std::string text = std::to_string(i);
    return std::string(text.size() < 5 ? 5 - text.size() : 0, '0') + text;
}

inline void MakeBackup(const std::string& path, int count)
{
    DelimitedSheet sheet;
    sheet.NewFile(platform::FromNative(path), VaultBackup::kSeparator);
    // Rows are added between BeginBatch and WriteFile; if the value cannot be built or the file
    // cannot be written, the process aborts instead of leaving a partial backup.
    sheet.BeginBatch();
    sheet.SetHeader({u"SSONAME", u"URL", u"AUTO", u"VALUE"});
    for (int i = 0; i < count; ++i) {
        const std::u16string n = platform::FromAnsi(SiteNumber(i));
        const FieldList list = {u"text", u"username", u"user" + n, u"password", u"password", u"pw" + n + u"secret"};
        const auto value = SiteTable::PlainValueOf(list);
        if (!value)
            std::abort();
        sheet.AppendRow({u"site" + n, u"https://site" + n + u".example/login", u"1", *value});
    }
    if (!sheet.WriteFile())
        std::abort();
}

inline void MakeXml(const std::string& path, int count)
{
    // Seed 7 makes every UUID the same on each run; each one is 16 bytes, the low byte of 16
    // successive draws, Base64 encoded.
    std::mt19937 random(7);
    const auto uuid = [&random] {
        std::uint8_t bytes[16];
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        return Base64Encode(bytes, sizeof bytes);
    };
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<KeePassFile><Meta><Generator>bench"
           "</Generator></Meta><Root><Group><UUID>"
        << uuid() << "</UUID><Name>Root</Name>";
    // Entries sit directly in the root group, and values are written without XML escaping, which
    // these digit and ASCII texts never need.
    for (int i = 0; i < count; ++i) {
        const std::string n = SiteNumber(i);
        out << "<Entry><UUID>" << uuid() << "</UUID><String><Key>Title</Key><Value>site" << n
            << "</Value></String><String><Key>UserName</Key><Value>user" << n
            << "</Value></String><String><Key>Password</Key><Value>pw" << n
            << "secret</Value></String><String><Key>URL</Key><Value>https://site" << n
            << ".example/login</Value></String></Entry>";
    }
    out << "</Group></Root></KeePassFile>\n";
}

// The same sites as KeePassXC's "export -f csv" writes them.
inline void MakeKeePassCsv(const std::string& path, int count)
{
    std::ofstream out(path);
    out << "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last Modified\","
           "\"Created\"\n";
    // Every field is quoted, with the columns in the header's order.
    for (int i = 0; i < count; ++i) {
        const std::string n = SiteNumber(i);
        out << "\"Root\",\"site" << n << "\",\"user" << n << "\",\"pw" << n << "secret\",\"https://site" << n
            << ".example/login\",\"\",\"\",\"0\",\"2026-01-01T00:00:00Z\",\"2026-01-01T00:00:00Z\"\n";
    }
}

} // namespace bench
