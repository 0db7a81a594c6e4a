#pragma once
// The interfaces a browser calls on a toolbar button: IObjectWithSite (the browser hands the button its site)
// and IOleCommandTarget (the browser asks for the button's state and sends the click).
#include <cstdint>
#include <string>

#include "platform/com/Dispatch.h"

namespace com {

class IObjectWithSite : public IUnknown {
public:
    static constexpr IID uuid{0xFC4801A3, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};

    // The object keeps a reference on `site` (null drops the one it held).
    virtual HRESULT SetSite(IUnknown* site) = 0;
    virtual HRESULT GetSite(const IID& iid, void** out) = 0;
};

enum OleCmdFlags : std::uint32_t { OLECMDF_SUPPORTED = 1, OLECMDF_ENABLED = 2, OLECMDF_LATCHED = 4 };

struct OLECMD {
    std::uint32_t cmdID = 0;
    std::uint32_t cmdf = 0;
};

struct OLECMDTEXT {
    std::uint32_t cmdtextf = 0;
    std::u16string text;
};

class IOleCommandTarget : public IUnknown {
public:
    static constexpr IID uuid{0xB722BCCB, 0x4E68, 0x101B, {0xA2, 0xBC, 0x00, 0xAA, 0x00, 0x40, 0x47, 0x70}};

    virtual HRESULT QueryStatus(const GUID* group, std::uint32_t count, OLECMD* commands, OLECMDTEXT* text) = 0;
    virtual HRESULT Exec(const GUID* group, std::uint32_t id, std::uint32_t options, Variant* in, Variant* out) = 0;
};

} // namespace com
