#pragma once
// The registry export text: parsing it into keys and values, and writing it back.
#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"

namespace platform::posix {

struct RegKeyEntry {
    std::u16string path; // full path, the hive's root name first ("HKEY_CURRENT_USER\software\Orvanta")
    std::vector<std::pair<std::u16string, RegValue>> values; // "" is the default value ("@")
};

struct RegDocument {
    std::vector<RegKeyEntry> keys;
};

// ASCII case folding is what key and value names compare by.
bool SameRegName(std::u16string_view a, std::u16string_view b);

// Lenient: lines it does not understand are skipped, deletion entries ("[-key]", "name"=-) are ignored.
RegDocument ParseRegistryText(const std::string& text);
std::string FormatRegistryText(const RegDocument& document);

// Whether a text survives the file's quoted string form unchanged (valid UTF-16, no line breaks).
bool FitsQuotedText(std::u16string_view text);

} // namespace platform::posix
