#pragma once
// Where the suite keeps its data and settings. Nothing is cached: every call asks the system again.
#include <cstdint>
#include <string>

namespace VaultPaths {

bool IsWindows6x();
[[nodiscard]] bool GetDocumentsFolder(std::u16string& out); // ends in a separator
[[nodiscard]] bool GetDatabasePath(std::u16string& out);    // documents folder + Orvanta/Orvanta.dbx
[[nodiscard]] bool GetSettingsPath(std::u16string& out);    // documents folder + Orvanta/Orvanta.ini
[[nodiscard]] bool ReadSetupPath(std::u16string& out);
[[nodiscard]] bool WriteSetupPath(const std::u16string& value);
std::u16string SetupFolder(); // ReadSetupPath, or empty when the settings file records none
[[nodiscard]] bool ReadInstallDir(std::u16string& out);
[[nodiscard]] bool ReadAppPwdMode(std::uint32_t& out);
[[nodiscard]] bool WriteAppPwdMode(std::uint32_t value);
std::u16string GetModuleFolder();

} // namespace VaultPaths
