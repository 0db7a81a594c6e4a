#pragma once
// A typed registry kept in text files of the standard registry export format ("Windows Registry Editor
// Version 5.00"). Key paths use "\" between levels and compare case-insensitively. Files:
//   HKEY_CURRENT_USER  -> $XDG_CONFIG_HOME/orvanta/user.reg
//   HKEY_LOCAL_MACHINE -> <first of $XDG_CONFIG_DIRS>/orvanta/machine.reg
//   HKEY_CLASSES_ROOT  -> $XDG_CONFIG_HOME/orvanta/classes.reg
// Every write is atomic (temporary file, then rename) and serialised between processes by a lock file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Hive { CurrentUser, LocalMachine, ClassesRoot };

enum RegType : std::uint32_t { REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };

struct RegValue {
    std::uint32_t type = REG_BINARY;
    std::vector<std::uint8_t> data; // exactly the bytes Windows would hold (UTF-16LE text with its zero, etc.)

    static RegValue String(const std::u16string& text, std::uint32_t type = REG_SZ); // adds the terminating zero
    static RegValue Dword(std::uint32_t value);

    // The text of a REG_SZ or REG_EXPAND_SZ value up to its first zero; nothing for other types or an odd length.
    std::optional<std::u16string> Text() const;
    // The number of a REG_DWORD value of exactly four bytes (low byte first).
    std::optional<std::uint32_t> Number() const;
};

// A missing key or value reads as missing (nullopt), never as a default.
std::optional<RegValue> RegQueryValue(Hive hive, const std::u16string& keyPath, const std::u16string& valueName);

[[nodiscard]] bool RegKeyExists(Hive hive, const std::u16string& keyPath);
[[nodiscard]] bool RegCreateKey(Hive hive, const std::u16string& keyPath); // parents too; true when it exists
[[nodiscard]] bool RegSetValue(Hive hive, const std::u16string& keyPath, const std::u16string& valueName,
                               const RegValue& value); // creates the key when missing
[[nodiscard]] bool RegDeleteValue(Hive hive, const std::u16string& keyPath, const std::u16string& valueName);
[[nodiscard]] bool RegDeleteKey(Hive hive, const std::u16string& keyPath); // with its sub-keys

// The names of the key's direct sub-keys, as spelled when created; nullopt when the key does not exist.
std::optional<std::vector<std::u16string>> RegEnumKeys(Hive hive, const std::u16string& keyPath);

// The file behind a hive (for the README and for tests).
std::u16string RegistryFile(Hive hive);

} // namespace platform
