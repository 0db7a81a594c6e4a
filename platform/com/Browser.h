#pragma once
// The browser's side as a toolbar button sees it. A host that plays the browser implements these:
//   site (IServiceProvider)
//     -> QueryService(SID_SWebBrowserApp, IWebBrowser2::uuid): the browser window object
//          -> get_Document: the page (an IHTMLDocument2 when it is an HTML page)
//               -> get_parentWindow -> get_navigator -> get_appVersion: the browser's version text
//          -> get_HWND: the browser's top-level (frame) window, a window of platform/WindowLayer.h
// Only the members the button calls are declared; strings are returned as UTF-16 strings.
#include <string>

#include "platform/WindowLayer.h"
#include "platform/com/Dispatch.h"

namespace com {

// The service a site answers with its browser window object.
inline constexpr GUID SID_SWebBrowserApp{0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IServiceProvider : public IUnknown {
public:
    static constexpr IID uuid{0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};

    virtual HRESULT QueryService(const GUID& service, const IID& iid, void** out) = 0;
};

class IOmNavigator : public IDispatch {
public:
    static constexpr IID uuid{0xFECEAAA5, 0x8405, 0x11CF, {0x8B, 0xA1, 0x00, 0xAA, 0x00, 0x47, 0x6D, 0xA6}};

    virtual HRESULT get_appVersion(std::u16string* version) = 0;
};

class IHTMLWindow2 : public IDispatch {
public:
    static constexpr IID uuid{0x332C4427, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};

    virtual HRESULT get_navigator(IOmNavigator** navigator) = 0;
};

class IHTMLDocument2 : public IDispatch {
public:
    static constexpr IID uuid{0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};

    virtual HRESULT get_parentWindow(IHTMLWindow2** window) = 0;
};

class IWebBrowser2 : public IDispatch {
public:
    static constexpr IID uuid{0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

    // The current document; S_OK with null when there is none.
    virtual HRESULT get_Document(IDispatch** document) = 0;
    virtual HRESULT get_HWND(platform::WindowHandle* window) = 0;
};

} // namespace com
