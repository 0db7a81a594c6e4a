#pragma once
// The names the browsers know the Orvanta button by: the native messaging host's name and the ids of the two
// extensions. The Chromium id follows from the public "key" in extensions/chromium/manifest.json (the first
// 128 bits of the SHA-256 of the key, each hex digit written as a letter from 'a' to 'p').
#include <string_view>

namespace browserhost {

inline constexpr std::string_view kHostName = "org.orvanta.quickpick";
inline constexpr std::string_view kChromiumExtensionId = "fpjhejkedlkcjbfomdkchelijgplbdbf";
inline constexpr std::string_view kFirefoxExtensionId = "quickpick@orvanta.org";

} // namespace browserhost
