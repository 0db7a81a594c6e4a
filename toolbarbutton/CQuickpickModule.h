#pragma once
// The library's module: its lock count (server locks and outside references on the class factory), its
// count of live objects, and the class factory, made at the first request and kept until the library unloads.
#include <atomic>
#include <mutex>

#include "platform/com/Ptr.h"

namespace quickpick {

class CQuickpickModule {
public:
    static CQuickpickModule& Instance();

    void Lock() { ++locks_; }
    void Unlock() { --locks_; }
    void ObjectCreated() { ++objects_; }
    void ObjectDestroyed() { --objects_; }

    // The class factory queried for `iid`; CLASS_E_CLASSNOTAVAILABLE for another class.
    com::HRESULT GetClassObject(const com::CLSID& clsid, const com::IID& iid, void** out);
    // S_OK when nothing holds the library, else S_FALSE.
    com::HRESULT CanUnloadNow() const;

private:
    CQuickpickModule() = default;
    std::atomic<long> locks_{0};
    std::atomic<long> objects_{0};
    std::mutex factoryMutex_;
    com::Ptr<com::IClassFactory> factory_;
};

} // namespace quickpick
