#pragma once
// The class factory of CORVAIEButton. The module holds one reference; every further reference locks the
// module, so the library stays loaded while a host keeps the factory.
#include <atomic>

#include "platform/com/Unknown.h"

namespace quickpick {

class ClassFactory final : public com::IClassFactory {
public:
    ClassFactory() = default;

    com::HRESULT QueryInterface(const com::IID& iid, void** out) override;
    com::ULONG AddRef() override;
    com::ULONG Release() override;
    com::HRESULT CreateInstance(com::IUnknown* outer, const com::IID& iid, void** out) override;
    com::HRESULT LockServer(bool lock) override;

private:
    ~ClassFactory() override = default;
    std::atomic<com::ULONG> references_{1};
};

} // namespace quickpick
