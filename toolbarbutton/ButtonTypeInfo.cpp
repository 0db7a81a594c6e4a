/*
 * Describes the button interface as a type with no members. GetTypeAttr reports IORVAIEButton's id
 * as a dual dispatch type. Any nonempty batch of names comes back unknown, and Invoke always fails
 * with DISP_E_MEMBERNOTFOUND. The constructor and destructor raise and lower the module's object
 * count, so while an instance is alive CanUnloadNow answers S_FALSE.
 */
#include "toolbarbutton/ButtonTypeInfo.h"

#include "toolbarbutton/CQuickpickModule.h"
#include "toolbarbutton/IORVAIEButton.h"

namespace quickpick {

ButtonTypeInfo::ButtonTypeInfo()
{
    CQuickpickModule::Instance().ObjectCreated();
}

ButtonTypeInfo::~ButtonTypeInfo()
{
    CQuickpickModule::Instance().ObjectDestroyed();
}

void* ButtonTypeInfo::Find(const com::IID& iid)
{
    // Only IUnknown and ITypeInfo are answered; a request for any other interface gets null.
    if (iid == com::IUnknown::uuid || iid == com::ITypeInfo::uuid)
        return static_cast<com::ITypeInfo*>(this);
    return nullptr;
}

com::HRESULT ButtonTypeInfo::GetTypeAttr(com::TypeAttr* attr)
{
    if (!attr)
        return com::E_POINTER;
    *attr = com::TypeAttr{};
    // The struct was zeroed just above, so any field not set here reads as zero.
    attr->guid = IORVAIEButton::uuid;
    attr->kind = com::TypeKind::Dispatch;
    attr->flags = com::TYPEFLAG_FDUAL | com::TYPEFLAG_FNONEXTENSIBLE | com::TYPEFLAG_FOLEAUTOMATION;
    return com::S_OK;
}

com::HRESULT ButtonTypeInfo::GetDocumentation(com::DISPID member, std::u16string* name, std::u16string* helpString)
{
    // Only DISPID_UNKNOWN, which stands for the type itself, has documentation. A null name or
    // help pointer simply skips that output.
    if (member != com::DISPID_UNKNOWN)
        return com::TYPE_E_ELEMENTNOTFOUND;
    if (name)
        *name = u"IORVAIEButton";
    if (helpString)
        *helpString = u"IORVAIEButton Interface";
    return com::S_OK;
}

com::HRESULT ButtonTypeInfo::GetIDsOfNames(const char16_t* const* names, unsigned count, com::DISPID* ids)
{
    // An empty request succeeds before the pointers are checked, so null arrays pass when count is
    // 0.
    if (count == 0)
        return com::S_OK;
    if (!names || !ids)
        return com::E_INVALIDARG;
    // Each slot is set to DISPID_UNKNOWN before the failure is returned, so callers never read
    // uninitialized ids.
    for (unsigned i = 0; i < count; ++i)
        ids[i] = com::DISPID_UNKNOWN;
    return com::DISP_E_UNKNOWNNAME;
}

com::HRESULT ButtonTypeInfo::Invoke(void*, com::DISPID, std::uint16_t, com::DispParams*, com::Variant*, com::ExcepInfo*,
                                    unsigned*)
{
    return com::DISP_E_MEMBERNOTFOUND;
}

} // namespace quickpick
