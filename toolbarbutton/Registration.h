#pragma once
// Registering the library: script 101 (the application's identity), script 103 (the class, its program ids
// and the browser's button key under the registering user), then the type library. "%MODULE%" in the scripts
// is the library's path, "%APPID%" the application's identity.
#include <string>

#include "platform/com/HResult.h"
#include "toolbarbutton/RegistrarScript.h"

namespace quickpick {

// The library's own scripts, resources 101 and 103, with the replacements made; nullopt for an unknown number.
std::optional<RegistrarScript> RegistryScript(int resource, const std::u16string& modulePath);

// S_OK or the first failure; what was written before a failure stays.
com::HRESULT RegisterServer(const std::u16string& modulePath);
// Removes script 103's keys and the type library, then script 101's keys; S_OK or the first failure.
com::HRESULT UnregisterServer(const std::u16string& modulePath);

} // namespace quickpick
