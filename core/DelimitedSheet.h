#pragma once
// A delimited text sheet in a file: UTF-16LE without a byte-order mark, every row followed by CR LF. The backup
// file of the vault is such a sheet with the separator ",".
//
// Writing a row: every field between double quotes, unchanged (nothing is escaped or doubled), the fields joined
// by the separator. Reading a row T (separator S, Q the double quote):
//   1. T holds Q S Q: split at every Q S Q, then drop the first character of the first field and the last
//      character of the last field.
//   2. otherwise T holds S: split at every S, keeping any quotes.
//   3. otherwise T is one field; when it begins with Q and ends with Q, both go.
// The rows hold decrypted values, so the sheet wipes them when it goes.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class DelimitedSheet {
public:
    using Fields = std::vector<std::u16string>;

    DelimitedSheet() = default;
    ~DelimitedSheet();
    DelimitedSheet(const DelimitedSheet&) = delete;
    DelimitedSheet& operator=(const DelimitedSheet&) = delete;

    // Remembers path and separator and reads every row of the file. A file that cannot be read gives no rows
    // and false (a missing file included); an empty file gives no rows and true.
    bool OpenFile(const std::u16string& path, const std::u16string& separator);
    // Remembers path and separator for a sheet to be written anew: no rows, the file neither read nor touched.
    void NewFile(const std::u16string& path, const std::u16string& separator);
    // No rows; unless in a batch the file is written at once (zero bytes). The result is WriteFile's, or true.
    bool ClearAll();
    // From here on changes stay in memory until WriteFile.
    void BeginBatch() { batch_ = true; }
    // Row 1 from the names (on an empty sheet) and appending a row, by the writing rule; unless in a batch the
    // file is written at once. The result is WriteFile's, or true.
    bool SetHeader(const Fields& names);
    bool AppendRow(const Fields& values);
    // n from 1. false when there is no row n; otherwise `fields` becomes the fields of row n (reading rule).
    bool GetRow(std::size_t n, Fields& fields) const;
    // The whole sheet in place of the file, written beside it and renamed over it once complete, owner-only.
    // Ends the batch. false, the old file untouched, when it could not be written.
    [[nodiscard]] bool WriteFile();

    std::size_t RowCount() const { return rows_.size(); }
    // n from 1, n <= RowCount(): the row's text as it stands in the file.
    const std::u16string& RowText(std::size_t n) const { return rows_.at(n - 1); }

    // The parts of OpenFile and WriteFile that do not touch the file (also what the fuzz target reads through).
    void ReadBytes(std::string_view bytes);
    std::string Bytes() const;
    static std::u16string JoinRow(const Fields& fields, std::u16string_view separator);
    // Replaces the content of `fields`.
    static void SplitRow(std::u16string_view text, std::u16string_view separator, Fields& fields);

private:
    void Wipe();

    std::u16string path_;
    std::u16string separator_ = u",";
    std::vector<std::u16string> rows_;
    bool batch_ = false;
};
