#pragma once
// The base interfaces of the COM-shaped layer. An interface is an abstract class whose static member `uuid`
// names it; objects are reached only through interfaces and end themselves when their last reference is
// released, so an interface is never deleted by its user.
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

namespace com {

class IUnknown {
public:
    static constexpr IID uuid{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // S_OK and a referenced pointer in *out, or E_NOINTERFACE and null; E_POINTER when out is null.
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    static constexpr IID uuid{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // A new object queried for `iid`. With `outer`, the object is created inside that aggregate and `iid`
    // must be IUnknown's (the inner, non-delegating unknown is returned).
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    // Keeps the server loaded (lock true) or lets it go again.
    virtual HRESULT LockServer(bool lock) = 0;
};

} // namespace com
