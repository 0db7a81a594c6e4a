#pragma once
// The four functions libQuickpick.so exports, and their types for a host that looks them up with dlsym:
//
//   auto library = platform::DynamicLibrary::Open(path, error);
//   auto getClassObject = library->FunctionOf<quickpick::DllGetClassObjectFn>(quickpick::kDllGetClassObject);
//   com::Ptr<com::IClassFactory> factory;
//   getClassObject(quickpick::CLSID_ORVAIEButton, com::IClassFactory::uuid, reinterpret_cast<void**>(factory.Put()));
//   com::Ptr<com::IObjectWithSite> button;
//   factory->CreateInstance(nullptr, com::IObjectWithSite::uuid, reinterpret_cast<void**>(button.Put()));
//
// Everything runs on the thread that created the object (the host's GUI thread, with a QApplication when a
// menu is to be shown).
#include "platform/com/CommandTarget.h"
#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"

namespace quickpick {

using DllRegisterServerFn = com::HRESULT (*)();
using DllUnregisterServerFn = com::HRESULT (*)();
// CLASS_E_CLASSNOTAVAILABLE for any class but CLSID_ORVAIEButton.
using DllGetClassObjectFn = com::HRESULT (*)(const com::CLSID& clsid, const com::IID& iid, void** out);
// S_OK when no object, class factory reference or server lock is alive, else S_FALSE.
using DllCanUnloadNowFn = com::HRESULT (*)();

inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";

} // namespace quickpick
