/*
 * Builds the chain of objects a toolbar button walks to reach its browser: the site's service
 * provider yields a browser, the browser a document, the document a window, and the window a
 * navigator reporting the app version given at creation. No object is cached. Each getter makes a
 * new object carrying its own copy of the version string and passes it out through Detach. The
 * browser also reports the host frame window it was given. Only the web-browser service is
 * answered, and every other service request is refused.
 */
#include "browserhost/BrowserSite.h"

namespace browserhost {

namespace {

// Each object answers for IUnknown, IDispatch and its own interface.
template <typename Interface>
bool Answers(const com::IID& iid)
{
    // Any other iid gives false, and the calling Find then returns nullptr. So a query for, say,
    // IOleCommandTarget finds nothing on these objects.
    return iid == com::IUnknown::uuid || iid == com::IDispatch::uuid || iid == Interface::uuid;
}

class Navigator final : public com::DispatchObject<com::IOmNavigator> {
public:
    explicit Navigator(std::u16string version) : version_(std::move(version)) {}
    // Copies the version the extension sent, so every navigator in the chain reports that same
    // value.
    com::HRESULT get_appVersion(std::u16string* version) override
    {
        if (!version)
            return com::E_POINTER;
        *version = version_;
        return com::S_OK;
    }

protected:
    void* Find(const com::IID& iid) override
    {
        return Answers<com::IOmNavigator>(iid) ? static_cast<com::IOmNavigator*>(this) : nullptr;
    }

private:
    std::u16string version_;
};

class Window final : public com::DispatchObject<com::IHTMLWindow2> {
public:
    explicit Window(std::u16string version) : version_(std::move(version)) {}
    com::HRESULT get_navigator(com::IOmNavigator** navigator) override
    {
        if (!navigator)
            return com::E_POINTER;
        *navigator = Make<Navigator>(version_).Detach();
        return com::S_OK;
    }

protected:
    void* Find(const com::IID& iid) override
    {
        return Answers<com::IHTMLWindow2>(iid) ? static_cast<com::IHTMLWindow2*>(this) : nullptr;
    }

private:
    std::u16string version_;
};

// The page of the window: always an HTML document, as every page the extension sees is one.
class Document final : public com::DispatchObject<com::IHTMLDocument2> {
public:
    explicit Document(std::u16string version) : version_(std::move(version)) {}
    com::HRESULT get_parentWindow(com::IHTMLWindow2** window) override
    {
        if (!window)
            return com::E_POINTER;
        *window = Make<Window>(version_).Detach();
        return com::S_OK;
    }

protected:
    void* Find(const com::IID& iid) override
    {
        return Answers<com::IHTMLDocument2>(iid) ? static_cast<com::IHTMLDocument2*>(this) : nullptr;
    }

private:
    std::u16string version_;
};

class Browser final : public com::DispatchObject<com::IWebBrowser2> {
public:
    Browser(std::u16string version, platform::WindowHandle frame) : version_(std::move(version)), frame_(frame) {}
    com::HRESULT get_Document(com::IDispatch** document) override
    {
        if (!document)
            return com::E_POINTER;
        *document = Make<Document>(version_).Detach();
        return com::S_OK;
    }
    // Reports the frame window given at creation, the same for every call, so whatever the button
    // opens against it is owned by that window.
    com::HRESULT get_HWND(platform::WindowHandle* window) override
    {
        if (!window)
            return com::E_POINTER;
        *window = frame_;
        return com::S_OK;
    }

protected:
    void* Find(const com::IID& iid) override
    {
        return Answers<com::IWebBrowser2>(iid) ? static_cast<com::IWebBrowser2*>(this) : nullptr;
    }

private:
    std::u16string version_;
    platform::WindowHandle frame_;
};

} // namespace

com::Ptr<BrowserSite> BrowserSite::Create(std::u16string appVersion, platform::WindowHandle frame)
{
    // The browser is created first and then handed to the site as an IWebBrowser2 pointer. The
    // site is what holds it from then on.
    auto browser = Make<Browser>(std::move(appVersion), frame);
    return Make<BrowserSite>(com::Ptr<com::IWebBrowser2>(browser.Get()));
}

com::HRESULT BrowserSite::QueryService(const com::GUID& service, const com::IID& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    // Any service other than the web-browser one is refused, with *out cleared first.
    if (service != com::SID_SWebBrowserApp) {
        *out = nullptr;
        return com::E_NOINTERFACE;
    }
    // The iid is resolved by the browser object, so what is found depends on the browser's own
    // Find.
    return browser_->QueryInterface(iid, out);
}

void* BrowserSite::Find(const com::IID& iid)
{
    // The site itself answers only IUnknown and IServiceProvider, not IDispatch.
    return iid == com::IUnknown::uuid || iid == com::IServiceProvider::uuid ? static_cast<com::IServiceProvider*>(this)
                                                                            : nullptr;
}

} // namespace browserhost
