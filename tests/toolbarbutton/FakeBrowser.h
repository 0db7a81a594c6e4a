/*
 * Builds the chain of COM objects the button walks when it is sited. FakeSite hands out its
 * browser only for SID_SWebBrowserApp. The browser gives its frame handle and a document, the
 * document gives its window, and the window gives a navigator that reports the version text. Every
 * getter makes a new object and detaches it, so the caller owns the returned reference.
 * BrowserSetup carries the choices down the chain: the version text, the frame handle, whether
 * there is a document, and whether that document is HTML.
 */
#pragma once
// A browser played for the button: a site that answers the browser service with a browser object, whose
// document, window and navigator report the version text given, and whose frame window is the one given.
#include <string>

#include "platform/com/Browser.h"
#include "platform/com/Object.h"

namespace quickpick_test {

class FakeNavigator : public com::DispatchObject<com::IOmNavigator> {
public:
    explicit FakeNavigator(std::u16string version) : version_(std::move(version)) {}
    com::HRESULT get_appVersion(std::u16string* version) override
    {
        *version = version_;
        return com::S_OK;
    }

protected:
    // Answers only the three interfaces this object plays, and null for any other id.
    void* Find(const com::IID& iid) override
    {
        return iid == com::IUnknown::uuid || iid == com::IDispatch::uuid || iid == com::IOmNavigator::uuid
                   ? static_cast<com::IOmNavigator*>(this)
                   : nullptr;
    }

private:
    std::u16string version_;
};

class FakeWindow : public com::DispatchObject<com::IHTMLWindow2> {
public:
    explicit FakeWindow(std::u16string version) : version_(std::move(version)) {}
    com::HRESULT get_navigator(com::IOmNavigator** navigator) override
    {
        *navigator = Make<FakeNavigator>(version_).Detach();
        return com::S_OK;
    }

protected:
    void* Find(const com::IID& iid) override
    {
        return iid == com::IUnknown::uuid || iid == com::IDispatch::uuid || iid == com::IHTMLWindow2::uuid
                   ? static_cast<com::IHTMLWindow2*>(this)
                   : nullptr;
    }

private:
    std::u16string version_;
};

// An HTML document, or (html false) a document of another kind that has no IHTMLDocument2.
class FakeDocument : public com::DispatchObject<com::IHTMLDocument2> {
public:
    FakeDocument(std::u16string version, bool html) : version_(std::move(version)), html_(html) {}
    com::HRESULT get_parentWindow(com::IHTMLWindow2** window) override
    {
        *window = Make<FakeWindow>(version_).Detach();
        return com::S_OK;
    }

protected:
    void* Find(const com::IID& iid) override
    {
        // When html_ is false the object still answers IUnknown and IDispatch, so only a query for
        // IHTMLDocument2 fails.
        if (iid == com::IUnknown::uuid || iid == com::IDispatch::uuid || (html_ && iid == com::IHTMLDocument2::uuid))
            return static_cast<com::IHTMLDocument2*>(this);
        return nullptr;
    }

private:
    std::u16string version_;
    bool html_;
};

struct BrowserSetup {
    // A version text without "MSIE 7.0", so by default ButtonTest expects the frame to own the
    // menu.
    std::u16string version = u"5.0 (X11; Linux x86_64)";
    platform::WindowHandle frame = 0x1000;
    bool hasDocument = true;
    bool htmlDocument = true;
};

class FakeBrowser : public com::DispatchObject<com::IWebBrowser2> {
public:
    explicit FakeBrowser(BrowserSetup setup) : setup_(std::move(setup)) {}
    com::HRESULT get_Document(com::IDispatch** document) override
    {
        *document = setup_.hasDocument ? Make<FakeDocument>(setup_.version, setup_.htmlDocument).Detach() : nullptr;
        return com::S_OK;
    }
    com::HRESULT get_HWND(platform::WindowHandle* window) override
    {
        *window = setup_.frame;
        return com::S_OK;
    }

protected:
    void* Find(const com::IID& iid) override
    {
        return iid == com::IUnknown::uuid || iid == com::IDispatch::uuid || iid == com::IWebBrowser2::uuid
                   ? static_cast<com::IWebBrowser2*>(this)
                   : nullptr;
    }

private:
    BrowserSetup setup_;
};

class FakeSite : public com::Object<com::IServiceProvider> {
public:
    // One browser is made per site, so every QueryService call hands out the same object.
    explicit FakeSite(BrowserSetup setup) : browser_(Make<FakeBrowser>(std::move(setup))) {}
    com::HRESULT QueryService(const com::GUID& service, const com::IID& iid, void** out) override
    {
        // Any other service is refused, and the out pointer is set to null.
        if (service != com::SID_SWebBrowserApp) {
            *out = nullptr;
            return com::E_NOINTERFACE;
        }
        // The browser's Find decides which interfaces are answered.
        return browser_->QueryInterface(iid, out);
    }

protected:
    void* Find(const com::IID& iid) override
    {
        return iid == com::IUnknown::uuid || iid == com::IServiceProvider::uuid
                   ? static_cast<com::IServiceProvider*>(this)
                   : nullptr;
    }

private:
    com::Ptr<FakeBrowser> browser_;
};

} // namespace quickpick_test
