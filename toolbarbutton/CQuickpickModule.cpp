/*
 * The process-wide module: a function-local static built on first use, a class factory created
 * lazily under a mutex, and the lock and object counters that CanUnloadNow reads.
 */
#include "toolbarbutton/CQuickpickModule.h"

#include <new>

#include "toolbarbutton/ClassFactory.h"
#include "toolbarbutton/QuickpickIds.h"

namespace quickpick {

CQuickpickModule& CQuickpickModule::Instance()
{
    static CQuickpickModule module;
    return module;
}

com::HRESULT CQuickpickModule::GetClassObject(const com::CLSID& clsid, const com::IID& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    *out = nullptr;
    if (clsid != CLSID_ORVAIEButton)
        return com::CLASS_E_CLASSNOTAVAILABLE;
    std::lock_guard<std::mutex> guard(factoryMutex_);
    if (!factory_) {
        auto* factory = new (std::nothrow) ClassFactory;
        if (!factory)
            return com::E_OUTOFMEMORY;
        // The factory's starting count of 1 is the module's own reference, held until the library
        // unloads.
        factory_ = com::Ptr<com::IClassFactory>::Adopt(factory);
    }
    // The query adds the caller's reference, taking the count from 1 to 2, which locks the module.
    return factory_->QueryInterface(iid, out);
}

com::HRESULT CQuickpickModule::CanUnloadNow() const
{
    // Both counters must be zero; one live object or one outstanding lock keeps the library
    // loaded.
    return locks_ == 0 && objects_ == 0 ? com::S_OK : com::S_FALSE;
}

} // namespace quickpick
