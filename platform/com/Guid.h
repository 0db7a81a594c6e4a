#pragma once
// Identifiers of the COM-shaped layer: the 16-byte GUID in the system's layout (one 32-bit, two 16-bit fields
// and eight bytes), compared field by field, written in braces as the registry holds them.
#include <cstdint>
#include <optional>
#include <string>

namespace com {

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    constexpr bool operator==(const GUID& other) const
    {
        if (Data1 != other.Data1 || Data2 != other.Data2 || Data3 != other.Data3)
            return false;
        for (int i = 0; i < 8; ++i) {
            if (Data4[i] != other.Data4[i])
                return false;
        }
        return true;
    }
    constexpr bool operator!=(const GUID& other) const { return !(*this == other); }
};

using IID = GUID;
using CLSID = GUID;

inline constexpr GUID IID_NULL{};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::u16string GuidToString(const GUID& guid);

// The braced form in either case; nullopt for anything else (no blanks, no missing braces).
std::optional<GUID> GuidFromString(std::u16string_view text);

} // namespace com
