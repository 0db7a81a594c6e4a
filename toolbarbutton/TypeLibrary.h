#pragma once
// The library's type library (TYPELIB 1): QuickpickLib 1.0, locale 0x0409, describing IORVAIEButton. It is
// built into the library, so registering it never needs a separate ".tlb" file. Registration writes what
// the system's type-library registration records:
//   TypeLib\{LIBID}\1.0                    = "Quickpick 1.0 Type Library"
//   TypeLib\{LIBID}\1.0\409\linux64        = the library's path   (the platform's kind of library)
//   TypeLib\{LIBID}\1.0\FLAGS              = "0"
//   TypeLib\{LIBID}\1.0\HELPDIR            = the library's folder
//   Interface\{IID}                        = "IORVAIEButton"
//   Interface\{IID}\ProxyStubClsid(32)     = the automation marshaller's class
//   Interface\{IID}\TypeLib                = "{LIBID}", value "Version" = "1.0"
#include <string>

#include "platform/com/HResult.h"

namespace quickpick {

inline constexpr char16_t kTypeLibPlatform[] = u"linux64";

// E_ACCESSDENIED when a key cannot be written; keys written before stay.
com::HRESULT RegisterTypeLibrary(const std::u16string& modulePath);
// Removes this version's keys and the interface's; the library's key goes when no other version is left.
com::HRESULT UnregisterTypeLibrary();

} // namespace quickpick
