#pragma once
// The addresses the agent opens from its menu. Both are per-user settings in HKEY_CURRENT_USER
// "Software\Orvanta" (REG_SZ values "Homepage" and "SupportMail"); a missing or empty value gives the default:
// for "Homepage" (and "Online Help") the user guide that comes with the suite.
#include <string>

namespace WardenLinks {

inline constexpr const char16_t* kKey = u"Software\\Orvanta";
// The user guide, relative to the data folder of an installation or of a build.
inline constexpr const char16_t* kUserGuide = u"share/doc/orvanta/index.html";
inline constexpr const char16_t* kDefaultSupportMail = u"support@orvanta.example";

// The "file://" address of the user guide for programs in `programFolder`: <prefix>/share/doc/orvanta/index.html
// for an installation (programs in <prefix>/lib/orvanta), <build>/share/doc/orvanta/index.html for a build
// (programs in <build>/bin), whichever exists; the installation's when neither does.
std::u16string UserGuideAddress(const std::u16string& programFolder);

// The "Homepage" setting, else the user guide beside this program.
std::u16string Homepage();
std::u16string SupportMail();
// "mailto:" followed by the support address.
std::u16string SupportMailAddress();

} // namespace WardenLinks
