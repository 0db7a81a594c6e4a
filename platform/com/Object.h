#pragma once
// A plain reference-counted object that implements the interfaces given; for hosts and tests that play a
// browser's objects. The derived class answers Find with `this` cast to the asked interface, or null.
// Created with `new` through Object::Make, it ends with its last Release.
#include <utility>

#include "platform/com/Dispatch.h"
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

namespace com {

// An Object whose IDispatch members all answer E_NOTIMPL: for browser objects played by a host, whose
// callers use only their own members (get_Document, get_appVersion, ...).
template <typename... Interfaces>
class DispatchObject : public Object<Interfaces...> {
public:
    HRESULT GetTypeInfoCount(unsigned* count) override
    {
        if (count)
            *count = 0;
        return E_NOTIMPL;
    }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(const IID&, const char16_t* const*, unsigned, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, std::uint16_t, DispParams*, Variant*, ExcepInfo*, unsigned*) override
    {
        return E_NOTIMPL;
    }
};

} // namespace com
