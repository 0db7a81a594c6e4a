#pragma once
// The browser as the toolbar button meets it, played by the host for one browser window: a site whose service
// provider answers the web-browser service with a browser object. Its document, window and navigator report
// the browser's own navigator.appVersion (sent by the extension), and its frame window is the host's hidden
// top-level window.
#include <string>

#include "platform/WindowLayer.h"
#include "platform/com/Browser.h"
#include "platform/com/Object.h"

namespace browserhost {

class BrowserSite final : public com::Object<com::IServiceProvider> {
public:
    com::HRESULT QueryService(const com::GUID& service, const com::IID& iid, void** out) override;

    static com::Ptr<BrowserSite> Create(std::u16string appVersion, platform::WindowHandle frame);

protected:
    void* Find(const com::IID& iid) override;

private:
    friend class com::Object<com::IServiceProvider>;
    explicit BrowserSite(com::Ptr<com::IWebBrowser2> browser) : browser_(std::move(browser)) {}

    com::Ptr<com::IWebBrowser2> browser_;
};

} // namespace browserhost
