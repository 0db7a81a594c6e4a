#pragma once
// The Favorites folder with its trailing separator, as the site table takes it; empty when it cannot be found.
#include <string>

#include "platform/Folders.h"

inline std::u16string FavoritesRoot()
{
    const auto folder = platform::FavoritesFolder();
    return folder ? *folder + platform::kPathSeparator : std::u16string();
}
