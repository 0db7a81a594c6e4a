#pragma once
// Automation: IDispatch and the part of the type information the suite's dual interfaces need. The argument
// types are deliberately small: no interface of the suite has a member that takes or returns a value through
// Invoke, so they carry only what a caller sets before the call fails cleanly.
#include <cstdint>
#include <string>

#include "platform/com/Unknown.h"

namespace com {

using DISPID = std::int32_t;
using LCID = std::uint32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;

struct Variant {
    std::uint16_t vt = 0; // VT_EMPTY
};

struct DispParams {
    Variant* args = nullptr;
    DISPID* namedArgs = nullptr;
    unsigned argCount = 0;
    unsigned namedArgCount = 0;
};

struct ExcepInfo {
    std::uint16_t code = 0;
    std::u16string source;
    std::u16string description;
    HRESULT scode = S_OK;
};

enum class TypeKind { Interface, Dispatch };

enum TypeFlags : std::uint16_t {
    TYPEFLAG_FDUAL = 0x40,
    TYPEFLAG_FNONEXTENSIBLE = 0x80,
    TYPEFLAG_FOLEAUTOMATION = 0x100
};

// The attributes of one type, returned by value.
struct TypeAttr {
    GUID guid;
    LCID lcid = 0;
    TypeKind kind = TypeKind::Dispatch;
    std::uint16_t functionCount = 0;
    std::uint16_t variableCount = 0;
    std::uint16_t flags = 0;
    std::uint16_t majorVersion = 0;
    std::uint16_t minorVersion = 0;
};

class ITypeInfo : public IUnknown {
public:
    static constexpr IID uuid{0x00020401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT GetTypeAttr(TypeAttr* attr) = 0;
    // For DISPID_UNKNOWN (-1) the type's own name and help string; TYPE_E_ELEMENTNOTFOUND for a member it lacks.
    virtual HRESULT GetDocumentation(DISPID member, std::u16string* name, std::u16string* helpString) = 0;
    virtual HRESULT GetIDsOfNames(const char16_t* const* names, unsigned count, DISPID* ids) = 0;
    virtual HRESULT Invoke(void* instance, DISPID member, std::uint16_t flags, DispParams* params, Variant* result,
                           ExcepInfo* exception, unsigned* argumentError) = 0;
};

class IDispatch : public IUnknown {
public:
    static constexpr IID uuid{0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT GetTypeInfoCount(unsigned* count) = 0;
    virtual HRESULT GetTypeInfo(unsigned index, LCID lcid, ITypeInfo** out) = 0;
    virtual HRESULT GetIDsOfNames(const IID& iid, const char16_t* const* names, unsigned count, LCID lcid,
                                  DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, const IID& iid, LCID lcid, std::uint16_t flags, DispParams* params,
                           Variant* result, ExcepInfo* exception, unsigned* argumentError) = 0;
};

} // namespace com
