/*
 * Reads and writes single INI string values in the file whose path the helper was built with,
 * through platform functions.
 */
#include "core/CIniHelper.h"

#include "platform/IniFile.h"

std::u16string CIniHelper::ReadString(const std::u16string& section, const std::u16string& key,
                                      const std::u16string& defaultValue) const
{
    return platform::ReadIniString(path_, section, key, defaultValue);
}

// Returns the platform write's result unchanged.
bool CIniHelper::WriteString(const std::u16string& section, const std::u16string& key,
                             const std::u16string& value) const
{
    return platform::WriteIniString(path_, section, key, value);
}
