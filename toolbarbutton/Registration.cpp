/*
 * Applies the library's two registrar scripts, with %MODULE% set to the library's path and %APPID%
 * to the application's identity, and then the type library.
 */
#include "toolbarbutton/Registration.h"

#include "platform/com/Guid.h"
#include "toolbarbutton/QuickpickIds.h"
#include "toolbarbutton/RegistryScripts.h"
#include "toolbarbutton/TypeLibrary.h"

namespace quickpick {

std::optional<RegistrarScript> RegistryScript(int resource, const std::u16string& modulePath)
{
    // Any number other than 101 or 103 gives nullopt without parsing.
    const char16_t* text = resource == 101 ? kRegistryScript101 : resource == 103 ? kRegistryScript103 : nullptr;
    if (!text)
        return std::nullopt;
    return RegistrarScript::Parse(text, {{u"MODULE", modulePath}, {u"APPID", com::GuidToString(AppID)}});
}

com::HRESULT RegisterServer(const std::u16string& modulePath)
{
    if (modulePath.empty())
        return com::E_FAIL;
    for (int resource : {101, 103}) {
        const auto script = RegistryScript(resource, modulePath);
        // A built-in script that fails to parse gives E_UNEXPECTED; the keys of an earlier script
        // stay.
        if (!script)
            return com::E_UNEXPECTED;
        const com::HRESULT result = script->Register();
        if (com::Failed(result))
            return result;
    }
    return RegisterTypeLibrary(modulePath);
}

com::HRESULT UnregisterServer(const std::u16string& modulePath)
{
    // Both scripts are parsed before anything is removed, so a parse failure leaves the registry
    // as it was.
    const auto classes = RegistryScript(103, modulePath);
    const auto application = RegistryScript(101, modulePath);
    if (!classes || !application)
        return com::E_UNEXPECTED;
    com::HRESULT result = classes->Unregister();
    if (com::Succeeded(result))
        result = UnregisterTypeLibrary();
    if (com::Succeeded(result))
        result = application->Unregister();
    return result;
}

} // namespace quickpick
