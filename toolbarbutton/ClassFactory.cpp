/*
 * The class factory, whose reference count starts at 1 for the module's own hold. Moving between 1
 * and 2 references takes or drops one module lock, so outside holders keep the library loaded
 * however many references they add. CreateInstance forwards directly to
 * CORVAIEButton::CreateInstance, and LockServer adjusts the same module lock count.
 */
#include "toolbarbutton/ClassFactory.h"

#include "toolbarbutton/CORVAIEButton.h"
#include "toolbarbutton/CQuickpickModule.h"

namespace quickpick {

com::HRESULT ClassFactory::QueryInterface(const com::IID& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    if (iid == com::IUnknown::uuid || iid == com::IClassFactory::uuid) {
        *out = static_cast<com::IClassFactory*>(this);
        AddRef();
        return com::S_OK;
    }
    *out = nullptr;
    return com::E_NOINTERFACE;
}

com::ULONG ClassFactory::AddRef()
{
    const com::ULONG count = ++references_;
    // Only the step up to 2 locks. For example, counts going 1→2→3 lock once, and releasing 3→2→1
    // unlocks once, at 1.
    if (count == 2)
        CQuickpickModule::Instance().Lock();
    return count;
}

com::ULONG ClassFactory::Release()
{
    const com::ULONG count = --references_;
    if (count == 1)
        CQuickpickModule::Instance().Unlock();
    else if (count == 0)
        delete this;
    return count;
}

com::HRESULT ClassFactory::CreateInstance(com::IUnknown* outer, const com::IID& iid, void** out)
{
    return CORVAIEButton::CreateInstance(outer, iid, out);
}

com::HRESULT ClassFactory::LockServer(bool lock)
{
    if (lock)
        CQuickpickModule::Instance().Lock();
    else
        CQuickpickModule::Instance().Unlock();
    return com::S_OK;
}

} // namespace quickpick
