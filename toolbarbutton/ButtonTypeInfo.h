#pragma once
#include "platform/com/Dispatch.h"
// The type information of IORVAIEButton as the library's type library describes it: a dual, non-extensible,
// automation-compatible interface without members of its own. Every name is unknown to it and every member
// call fails. Each instance counts as a live object of the module.
#include "platform/com/Object.h"

namespace quickpick {

class ButtonTypeInfo final : public com::Object<com::ITypeInfo> {
public:
    ButtonTypeInfo();

    com::HRESULT GetTypeAttr(com::TypeAttr* attr) override;
    com::HRESULT GetDocumentation(com::DISPID member, std::u16string* name, std::u16string* helpString) override;
    com::HRESULT GetIDsOfNames(const char16_t* const* names, unsigned count, com::DISPID* ids) override;
    com::HRESULT Invoke(void* instance, com::DISPID member, std::uint16_t flags, com::DispParams* params,
                        com::Variant* result, com::ExcepInfo* exception, unsigned* argumentError) override;

protected:
    void* Find(const com::IID& iid) override;

private:
    ~ButtonTypeInfo() override;
};

} // namespace quickpick
