#pragma once
// INI profile services: one key of one section at a time, as the profile functions do. Section and key names
// compare case-insensitively; writing creates the file and the section and keeps every other line of the file.
#include <string>

namespace platform {

std::u16string ReadIniString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                             const std::u16string& defaultValue);

// Leading signed decimal digits of the value; the default when the key is missing or has no digits.
int ReadIniInt(const std::u16string& file, const std::u16string& section, const std::u16string& key, int defaultValue);

[[nodiscard]] bool WriteIniString(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                                  const std::u16string& value);

} // namespace platform
