#pragma once
// The identities of the toolbar button library, for the library itself and for a host that plays the browser.
#include <string_view>

#include "platform/com/Guid.h"

namespace quickpick {

// The button's class, created through DllGetClassObject.
inline constexpr com::CLSID CLSID_ORVAIEButton{
    0x27FADC8D, 0x3FB1, 0x435F, {0x99, 0xC9, 0x3F, 0x1B, 0x57, 0x69, 0xBE, 0x40}};
inline constexpr com::GUID LIBID_QuickpickLib{
    0xEEE3623B, 0x4CA0, 0x49B8, {0xB7, 0x04, 0x3D, 0xB4, 0xC6, 0xBA, 0xE9, 0x62}};
inline constexpr com::GUID AppID{0xD118E42A, 0x7437, 0x40D6, {0xB7, 0xC2, 0x29, 0x1C, 0x9C, 0xAC, 0xFD, 0xBA}};

// Where a browser finds the button: under HKEY_CURRENT_USER, value "ClsidExtension" names the class, whose
// HKEY_CLASSES_ROOT key "CLSID\{...}\InprocServer32" holds the library's path as its default value.
inline constexpr std::u16string_view kExtensionKey =
    u"Software\\Microsoft\\Internet Explorer\\Extensions\\{7F5CA30A-A338-4f89-9F09-0BEB562D085C}";
inline constexpr std::u16string_view kExtensionClassValue = u"ClsidExtension";

} // namespace quickpick
