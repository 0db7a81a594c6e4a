#pragma once
// The maker's addresses the agent opens from its menu. Both are per-user settings in HKEY_CURRENT_USER
// "Software\Orvanta" (REG_SZ values "Homepage" and "SupportMail"); a missing or empty value gives the default.
#include <string>

namespace WardenLinks {

inline constexpr const char16_t* kKey = u"Software\\Orvanta";
inline constexpr const char16_t* kDefaultHomepage = u"https://orvanta.example/";
inline constexpr const char16_t* kDefaultSupportMail = u"support@orvanta.example";

std::u16string Homepage();
std::u16string SupportMail();
// "mailto:" followed by the support address.
std::u16string SupportMailAddress();

} // namespace WardenLinks
