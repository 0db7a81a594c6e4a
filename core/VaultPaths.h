#pragma once
// Where the suite keeps its data and settings. Nothing is cached: every call asks the system again.
#include <cstdint>
#include <string>

namespace VaultPaths {

[[nodiscard]] bool GetDocumentsFolder(std::u16string& out); // ends in a separator
[[nodiscard]] bool GetDatabasePath(std::u16string& out);    // documents folder + Orvanta/Orvanta.dbx
// The vault file's path for opening it. Throws database_error "unable to open database: ..." saying why when
// there is no documents folder (a temporary database would lose every write), or when the data folder or the
// vault file is another user's or writable by others (another user could read or plant the keys).
std::u16string OpenableDatabasePath();
[[nodiscard]] bool GetSettingsPath(std::u16string& out); // documents folder + Orvanta/Orvanta.ini
[[nodiscard]] bool ReadSetupPath(std::u16string& out);
[[nodiscard]] bool WriteSetupPath(const std::u16string& value);
std::u16string SetupFolder(); // ReadSetupPath, or empty when the settings file records none
[[nodiscard]] bool ReadInstallDir(std::u16string& out);
[[nodiscard]] bool ReadAppPwdMode(std::uint32_t& out);
[[nodiscard]] bool WriteAppPwdMode(std::uint32_t value);
std::u16string GetModuleFolder();

} // namespace VaultPaths
