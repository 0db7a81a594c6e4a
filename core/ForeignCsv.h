#pragma once
// Reading the CSV exports of browsers, Bitwarden and KeePassXC (RFC 4180: quoted fields may hold commas, doubled
// quotes and line breaks). The header row names the columns and so the format; columns are found by name, in any
// order, so a file with extra or reordered columns still reads.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/ForeignLogin.h"

namespace ForeignCsv {

struct Records {
    std::vector<std::vector<std::string>> rows; // every record, the header first; blank lines are no records
    bool cutOff = false;                        // the last record ends inside a quoted field
    ~Records();
};

// The records of CSV bytes, fields as they stand (UTF-8, quotes undone, spaces kept). Reading stops after
// `maxRecords` records (0: no limit).
Records Parse(std::string_view bytes, std::size_t maxRecords = 0);

// The format a header row names; None when it is none of the known ones.
ForeignFormat Recognise(const std::vector<std::string>& header);

// The whole file; NotRecognised when its first record is not a known header.
ForeignReading Read(std::string_view bytes);

} // namespace ForeignCsv
