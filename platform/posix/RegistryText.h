#pragma once
// The registry export text: parsing it into keys and values, and writing it back. A written file keeps every
// line the change does not touch exactly as it was, including comments, deletion entries and lines the reader
// does not understand; keys are never renamed or reordered. Lookups are by hash, so a parse is linear.
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Registry.h"

namespace platform::posix {

inline constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

struct RegValueEntry {
    std::u16string name; // "" is the default value ("@")
    RegValue value;
    std::optional<RegValue> loaded; // the value as its line in the file says; unset for values set since
    std::size_t line = kNoLine;     // that line: the last one in the file that sets this name
};

class RegKeyEntry {
public:
    RegKeyEntry(std::u16string keyPath, bool fromFile) : path(std::move(keyPath)), loaded(fromFile) {}

    std::u16string path; // full path, the hive's root name first ("HKEY_CURRENT_USER\software\Orvanta")
    bool loaded;         // its header is a line of the file
    bool erased = false; // deleted: its lines go when the file is written

    const std::vector<RegValueEntry>& Values() const { return values_; }
    RegValueEntry* Find(std::u16string_view name);
    const RegValueEntry* Find(std::u16string_view name) const;
    RegValueEntry& Set(const std::u16string& name, const RegValue& value);
    bool Erase(std::u16string_view name);

private:
    std::vector<RegValueEntry> values_;
    std::unordered_map<std::u16string, std::size_t> index_; // folded name -> position in values_
};

// One line of the file as it was read (a hex value's continuation lines included, line breaks inside).
struct RegLine {
    enum class Kind { Other, Header, Value };
    std::string text;
    Kind kind = Kind::Other;
    std::size_t key = kNoLine; // the key whose section holds the line
    std::u16string valueName;  // Value lines: the name the line sets
};

class RegDocument {
public:
    std::string bom;            // a UTF-8 byte order mark the file began with
    std::vector<RegLine> lines; // the file as read

    const std::vector<RegKeyEntry>& Keys() const { return keys_; }
    std::vector<RegKeyEntry>& Keys() { return keys_; }
    RegKeyEntry* FindKey(std::u16string_view path); // a key not erased
    const RegKeyEntry* FindKey(std::u16string_view path) const;
    RegKeyEntry& AddKey(const std::u16string& path, bool fromFile = false); // the existing one when there is one
    void EraseKey(RegKeyEntry& key);

private:
    std::vector<RegKeyEntry> keys_; // erased keys stay in place: lines refer to them by position
    std::unordered_map<std::u16string, std::size_t> index_; // folded path -> live key
};

// ASCII case folding is what key and value names compare by.
bool SameRegName(std::u16string_view a, std::u16string_view b);

// Lenient: lines it does not understand (and deletion entries "[-key]", "name"=-) are kept as lines but give no
// key or value; so are keys and value names that are not valid UTF-8, which could not be written back unchanged.
RegDocument ParseRegistryText(const std::string& text);
// The lines as read, changed values in place of their lines, deleted ones left out, new values at the end of
// their key's section (a new default value right after the header) and new keys at the end.
std::string FormatRegistryText(const RegDocument& document);

// Whether a text survives the file's quoted string form unchanged (valid UTF-16, no line breaks).
bool FitsQuotedText(std::u16string_view text);

} // namespace platform::posix
