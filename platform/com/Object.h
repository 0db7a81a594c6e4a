#pragma once
// A plain reference-counted object that implements the interfaces given; for hosts and tests that play a
// browser's objects. The derived class answers Find with `this` cast to the asked interface, or null.
// Created with `new` through Object::Make, it ends with its last Release.
#include <utility>

#include "platform/com/Ptr.h"

namespace com {

template <typename... Interfaces>
class Object : public Interfaces... {
public:
    template <typename Derived, typename... Args>
    static Ptr<Derived> Make(Args&&... args)
    {
        return Ptr<Derived>::Adopt(new Derived(std::forward<Args>(args)...));
    }

    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = Find(iid);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    Object() = default;
    ~Object() override = default;
    // The object as the interface `iid` (IUnknown included), or null.
    virtual void* Find(const IID& iid) = 0;

private:
    ULONG references_ = 1;
};

} // namespace com
