/*
 * Rejects text holding quote-comma-quote or any code unit below 0x20 or in 0x7F–0x9F; a site name
 * must also hold a non-space.
 */
#include "core/StorableText.h"

bool IsStorableText(std::u16string_view text)
{
    if (text.find(u"\",\"") != std::u16string_view::npos)
        return false;
    for (const char16_t c : text) {
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return false;
    }
    return true;
}

bool IsSiteName(std::u16string_view name)
{
    // An empty or all-space name fails here, because find_first_not_of then answers npos.
    return IsStorableText(name) && name.find_first_not_of(u' ') != std::u16string_view::npos;
}
