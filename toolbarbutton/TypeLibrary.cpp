/*
 * Writes and removes the type library's and the interface's keys under HKEY_CLASSES_ROOT itself,
 * following the layout in TypeLibrary.h. The key helpers build each path from the identities, so
 * both directions address the same keys.
 */
#include "toolbarbutton/TypeLibrary.h"

#include "platform/Registry.h"
#include "platform/com/Guid.h"
#include "toolbarbutton/IORVAIEButton.h"
#include "toolbarbutton/QuickpickIds.h"

namespace quickpick {

namespace {

using platform::Hive;

// The class that marshals every automation-compatible interface.
constexpr com::CLSID kAutomationMarshaller{
    0x00020424, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

std::u16string LibraryKey()
{
    return u"TypeLib\\" + com::GuidToString(LIBID_QuickpickLib);
}

std::u16string VersionKey()
{
    return LibraryKey() + u"\\1.0";
}

std::u16string InterfaceKey()
{
    return u"Interface\\" + com::GuidToString(IORVAIEButton::uuid);
}

// Cuts at the last '/': "/opt/q/lib.so" gives "/opt/q", "/lib.so" gives "/", and a path with no
// slash gives an empty text.
std::u16string FolderOf(const std::u16string& path)
{
    const auto slash = path.rfind(u'/');
    if (slash == std::u16string::npos)
        return {};
    return slash == 0 ? u"/" : path.substr(0, slash);
}

bool SetText(const std::u16string& key, const std::u16string& name, const std::u16string& text)
{
    return platform::RegSetValue(Hive::ClassesRoot, key, name, platform::RegValue::String(text));
}

} // namespace

com::HRESULT RegisterTypeLibrary(const std::u16string& modulePath)
{
    const std::u16string version = VersionKey();
    const std::u16string iface = InterfaceKey();
    const std::u16string marshaller = com::GuidToString(kAutomationMarshaller);
    // The && chain stops at the first failed write; keys written before it stay.
    const bool written =
        SetText(version, u"", u"Quickpick 1.0 Type Library") &&
        SetText(version + u"\\409\\" + kTypeLibPlatform, u"", modulePath) && SetText(version + u"\\FLAGS", u"", u"0") &&
        SetText(version + u"\\HELPDIR", u"", FolderOf(modulePath)) && SetText(iface, u"", u"IORVAIEButton") &&
        SetText(iface + u"\\ProxyStubClsid", u"", marshaller) &&
        SetText(iface + u"\\ProxyStubClsid32", u"", marshaller) &&
        SetText(iface + u"\\TypeLib", u"", com::GuidToString(LIBID_QuickpickLib)) &&
        SetText(iface + u"\\TypeLib", u"Version", u"1.0");
    return written ? com::S_OK : com::E_ACCESSDENIED;
}

com::HRESULT UnregisterTypeLibrary()
{
    // Missing keys are skipped, so unregistering twice succeeds.
    for (const auto& key : {VersionKey(), InterfaceKey()}) {
        if (platform::RegKeyExists(Hive::ClassesRoot, key) && !platform::RegDeleteKey(Hive::ClassesRoot, key))
            return com::E_ACCESSDENIED;
    }
    // Other versions may sit under the library key, so it goes only when the listing succeeds and
    // is empty.
    const auto versions = platform::RegEnumKeys(Hive::ClassesRoot, LibraryKey());
    if (versions && versions->empty() && !platform::RegDeleteKey(Hive::ClassesRoot, LibraryKey()))
        return com::E_ACCESSDENIED;
    return com::S_OK;
}

} // namespace quickpick
