#pragma once
// The toolbar button object. A browser (or a host playing one) creates it through the class factory, hands it
// its site with IObjectWithSite::SetSite, and sends each click as IOleCommandTarget::Exec:
//
//   SetSite(site)  reads the site links from the shortcut folder (Favorites/Orvanta, listing order, dot names
//                  left out), keeps the site, takes the browser window object from the site's service provider
//                  (SID_SWebBrowserApp) and notes whether its navigator's version text holds "MSIE 7.".
//                  SetSite(nullptr) drops the site and the browser; the object does nothing more until a new
//                  site arrives.
//   Exec(...)      shows the site menu through platform::CurrentWindowLayer(): below the toolbar button under
//                  the cursor when the window there answers the toolbar queries (right-aligned under the
//                  button's right corner near the work area's right edge), else at the cursor. The chosen
//                  entry's address goes to the layer's address handler when it is a web address (http, https,
//                  ftp). Always S_OK.
//
// The object belongs to the thread that created it (its reference count is not interlocked). It may live inside
// an aggregate: then its interfaces delegate IUnknown to the outer object, and the creator holds the inner
// unknown returned by CreateInstance.
#include <memory>
#include <vector>

#include "platform/com/Browser.h"
#include "platform/com/CommandTarget.h"
#include "platform/com/Ptr.h"
#include "toolbarbutton/IORVAIEButton.h"
#include "toolbarbutton/SiteLink.h"

namespace quickpick {

class CORVAIEButton final : public IORVAIEButton, public com::IOleCommandTarget, public com::IObjectWithSite {
public:
    // E_POINTER for a null out; CLASS_E_NOAGGREGATION when `outer` is given with an interface other than
    // IUnknown; E_OUTOFMEMORY; or the object queried for `iid` (destroyed again when that fails).
    static com::HRESULT CreateInstance(com::IUnknown* outer, const com::IID& iid, void** out);

    // IUnknown, delegated to the controlling unknown (the outer object when aggregated).
    com::HRESULT QueryInterface(const com::IID& iid, void** out) override;
    com::ULONG AddRef() override;
    com::ULONG Release() override;

    // IDispatch, answered from the type information of IORVAIEButton.
    com::HRESULT GetTypeInfoCount(unsigned* count) override;
    com::HRESULT GetTypeInfo(unsigned index, com::LCID lcid, com::ITypeInfo** out) override;
    com::HRESULT GetIDsOfNames(const com::IID& iid, const char16_t* const* names, unsigned count, com::LCID lcid,
                               com::DISPID* ids) override;
    com::HRESULT Invoke(com::DISPID member, const com::IID& iid, com::LCID lcid, std::uint16_t flags,
                        com::DispParams* params, com::Variant* result, com::ExcepInfo* exception,
                        unsigned* argumentError) override;

    // IObjectWithSite.
    com::HRESULT SetSite(com::IUnknown* site) override;
    com::HRESULT GetSite(const com::IID& iid, void** out) override;

    // IOleCommandTarget: E_INVALIDARG for no commands, E_POINTER for a null array; else the first command is
    // reported enabled.
    com::HRESULT QueryStatus(const com::GUID* group, std::uint32_t count, com::OLECMD* commands,
                             com::OLECMDTEXT* text) override;
    com::HRESULT Exec(const com::GUID* group, std::uint32_t id, std::uint32_t options, com::Variant* in,
                      com::Variant* out) override;

    // What the last SetSite found.
    const std::vector<SiteLink>& SiteLinks() const { return *siteLinks_; }
    bool IsVersion7() const { return version7_; }

private:
    // The non-delegating unknown: owns the object's reference count.
    class InnerUnknown final : public com::IUnknown {
    public:
        explicit InnerUnknown(CORVAIEButton& owner) : owner_(owner) {}
        com::HRESULT QueryInterface(const com::IID& iid, void** out) override;
        com::ULONG AddRef() override;
        com::ULONG Release() override;

    private:
        CORVAIEButton& owner_;
    };

    explicit CORVAIEButton(com::IUnknown* outer);
    ~CORVAIEButton() override;

    void TestBrowserVersion();
    platform::WindowHandle MenuOwner(platform::WindowHandle frame);

    InnerUnknown inner_{*this};
    com::IUnknown* controlling_;
    com::ULONG references_ = 0;
    com::Ptr<com::IUnknown> site_;
    com::Ptr<com::IWebBrowser2> browser_;
    bool version7_ = false;
    // Shared with the other buttons of the process while the shortcut folder is unchanged.
    std::shared_ptr<const std::vector<SiteLink>> siteLinks_ = std::make_shared<const std::vector<SiteLink>>();
};

} // namespace quickpick
