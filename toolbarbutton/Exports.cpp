// The four functions the library exports; everything else in it is hidden.
#include "platform/DynamicLibrary.h"
#include "toolbarbutton/CQuickpickModule.h"
#include "toolbarbutton/Registration.h"

#define QUICKPICK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::u16string ThisLibrary()
{
    // Any address inside the library names its file.
    static const int marker = 0;
    return platform::LoadedModuleFile(&marker);
}

} // namespace

QUICKPICK_EXPORT com::HRESULT DllRegisterServer()
{
    return quickpick::RegisterServer(ThisLibrary());
}

QUICKPICK_EXPORT com::HRESULT DllUnregisterServer()
{
    return quickpick::UnregisterServer(ThisLibrary());
}

QUICKPICK_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** out)
{
    return quickpick::CQuickpickModule::Instance().GetClassObject(clsid, iid, out);
}

QUICKPICK_EXPORT com::HRESULT DllCanUnloadNow()
{
    return quickpick::CQuickpickModule::Instance().CanUnloadNow();
}
