/*
 * The toolbar button object, with COM aggregation support. An embedded InnerUnknown owns the
 * reference count and answers QueryInterface, while the public IUnknown methods forward to
 * controlling_, which is the outer object when aggregated and inner_ otherwise. SetSite caches the
 * site, the browser taken from its service provider, the shared site links and a version-7 flag.
 * Exec later uses these to show a popup menu through the window layer and open the chosen address.
 * IDispatch calls are served by a ButtonTypeInfo created for each request. Construction and
 * destruction keep the module's object count.
 */
#include "toolbarbutton/CORVAIEButton.h"

#include <new>

#include "platform/WindowLayer.h"
#include "toolbarbutton/ButtonTypeInfo.h"
#include "toolbarbutton/CQuickpickModule.h"
#include "toolbarbutton/ShortcutFile.h"

namespace quickpick {

namespace {

// Below this distance to the work area's right edge, the menu opens leftwards from the button's right corner.
constexpr int kRightEdgeRoom = 150;

} // namespace

com::HRESULT CORVAIEButton::CreateInstance(com::IUnknown* outer, const com::IID& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    *out = nullptr;
    // An aggregating outer must receive the inner unknown; any other interface would delegate back
    // to the outer and lose the non-delegating one.
    if (outer && iid != com::IUnknown::uuid)
        return com::CLASS_E_NOAGGREGATION;
    auto* button = new (std::nothrow) CORVAIEButton(outer);
    if (!button)
        return com::E_OUTOFMEMORY;
    // Hold the object while it is queried, so that a failed query destroys it.
    button->inner_.AddRef();
    const com::HRESULT result = button->inner_.QueryInterface(iid, out);
    // Counting the query's own AddRef, the count is 2 at this point. This release leaves 1 for the
    // caller on success, or reaches 0 and deletes the object when the query failed.
    button->inner_.Release();
    return result;
}

// Storing inner_'s address here only takes an address and does not call into it.
CORVAIEButton::CORVAIEButton(com::IUnknown* outer) : controlling_(outer ? outer : &inner_)
{
    CQuickpickModule::Instance().ObjectCreated();
}

CORVAIEButton::~CORVAIEButton()
{
    CQuickpickModule::Instance().ObjectDestroyed();
}

com::HRESULT CORVAIEButton::InnerUnknown::QueryInterface(const com::IID& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    // IUnknown yields the inner unknown itself, the non-delegating one. The other interfaces yield
    // the owner's bases, whose IUnknown methods go through controlling_.
    if (iid == com::IUnknown::uuid)
        *out = static_cast<com::IUnknown*>(this);
    else if (iid == IORVAIEButton::uuid || iid == com::IDispatch::uuid)
        *out = static_cast<IORVAIEButton*>(&owner_);
    else if (iid == com::IOleCommandTarget::uuid)
        *out = static_cast<com::IOleCommandTarget*>(&owner_);
    else if (iid == com::IObjectWithSite::uuid)
        *out = static_cast<com::IObjectWithSite*>(&owner_);
    else
        *out = nullptr;
    if (!*out)
        return com::E_NOINTERFACE;
    // The AddRef goes through the interface being returned. For the owner's interfaces it
    // therefore reaches controlling_, raising the outer's count when the object is aggregated.
    static_cast<com::IUnknown*>(*out)->AddRef();
    return com::S_OK;
}

com::ULONG CORVAIEButton::InnerUnknown::AddRef()
{
    return ++owner_.references_;
}

com::ULONG CORVAIEButton::InnerUnknown::Release()
{
    const com::ULONG left = --owner_.references_;
    // Deleting the owner destroys inner_ as well. The count is returned from the local copy, so no
    // freed member is read afterwards.
    if (left == 0)
        delete &owner_;
    return left;
}

com::HRESULT CORVAIEButton::QueryInterface(const com::IID& iid, void** out)
{
    return controlling_->QueryInterface(iid, out);
}

com::ULONG CORVAIEButton::AddRef()
{
    return controlling_->AddRef();
}

com::ULONG CORVAIEButton::Release()
{
    return controlling_->Release();
}

com::HRESULT CORVAIEButton::GetTypeInfoCount(unsigned* count)
{
    if (!count)
        return com::E_POINTER;
    *count = 1;
    return com::S_OK;
}

com::HRESULT CORVAIEButton::GetTypeInfo(unsigned index, com::LCID, com::ITypeInfo** out)
{
    if (!out)
        return com::E_POINTER;
    *out = nullptr;
    if (index != 0)
        return com::DISP_E_BADINDEX;
    // A new instance is created on every call, so each GetIDsOfNames or Invoke below builds one
    // and drops it again.
    auto* info = new (std::nothrow) ButtonTypeInfo;
    if (!info)
        return com::E_OUTOFMEMORY;
    *out = info;
    return com::S_OK;
}

com::HRESULT CORVAIEButton::GetIDsOfNames(const com::IID& iid, const char16_t* const* names, unsigned count,
                                          com::LCID lcid, com::DISPID* ids)
{
    // IDispatch requires IID_NULL here; any other value is refused before the type information is
    // built.
    if (iid != com::IID_NULL)
        return com::DISP_E_UNKNOWNINTERFACE;
    com::Ptr<com::ITypeInfo> info;
    const com::HRESULT result = GetTypeInfo(0, lcid, info.Put());
    // ButtonTypeInfo answers DISP_E_UNKNOWNNAME for any names, E_INVALIDARG for null arrays, and
    // S_OK only when count is 0.
    return com::Failed(result) ? result : info->GetIDsOfNames(names, count, ids);
}

com::HRESULT CORVAIEButton::Invoke(com::DISPID member, const com::IID& iid, com::LCID lcid, std::uint16_t flags,
                                   com::DispParams* params, com::Variant* result, com::ExcepInfo* exception,
                                   unsigned* argumentError)
{
    if (iid != com::IID_NULL)
        return com::DISP_E_UNKNOWNINTERFACE;
    com::Ptr<com::ITypeInfo> info;
    const com::HRESULT got = GetTypeInfo(0, lcid, info.Put());
    if (com::Failed(got))
        return got;
    // The type information is handed this as IORVAIEButton, but its Invoke fails with
    // DISP_E_MEMBERNOTFOUND whatever member is named.
    return info->Invoke(static_cast<IORVAIEButton*>(this), member, flags, params, result, exception, argumentError);
}

com::HRESULT CORVAIEButton::SetSite(com::IUnknown* site)
{
    if (site) {
        if (auto provider = com::Ptr<com::IServiceProvider>::QueryFrom(site)) {
            com::Ptr<com::IWebBrowser2> browser;
            // A failed QueryService resets the pointer, so a partly written browser is never
            // stored in browser_.
            if (com::Failed(provider->QueryService(com::SID_SWebBrowserApp, com::IWebBrowser2::uuid,
                                                   reinterpret_cast<void**>(browser.Put()))))
                browser.Reset();
            browser_ = browser;
        }
    } else {
        // Without a site the button does nothing, and holding the browser would only keep it alive.
        browser_.Reset();
    }
    // The links are taken again on each call, SetSite(nullptr) included.
    siteLinks_ = SharedSiteLinks();
    if (site != site_.Get())
        site_ = com::Ptr<com::IUnknown>(site);
    // Cleared first, so any early return inside TestBrowserVersion leaves the flag false.
    version7_ = false;
    if (site && browser_)
        TestBrowserVersion();
    return com::S_OK;
}

void CORVAIEButton::TestBrowserVersion()
{
    com::Ptr<com::IDispatch> document;
    // Each step from document to window to navigator to version text returns at the first failure
    // or null result, leaving version7_ false.
    if (com::Failed(browser_->get_Document(document.Put())) || !document)
        return;
    auto html = com::Ptr<com::IHTMLDocument2>::QueryFrom(document.Get());
    com::Ptr<com::IHTMLWindow2> window;
    if (!html || com::Failed(html->get_parentWindow(window.Put())) || !window)
        return;
    com::Ptr<com::IOmNavigator> navigator;
    if (com::Failed(window->get_navigator(navigator.Put())) || !navigator)
        return;
    std::u16string version;
    if (com::Failed(navigator->get_appVersion(&version)))
        return;
    version7_ = version.find(u"MSIE 7.") != std::u16string::npos;
}

com::HRESULT CORVAIEButton::GetSite(const com::IID& iid, void** out)
{
    if (!out)
        return com::E_POINTER;
    // With a site, the request is passed to it unchanged. Without one, out is nulled and E_FAIL is
    // returned.
    if (site_)
        return site_->QueryInterface(iid, out);
    *out = nullptr;
    return com::E_FAIL;
}

com::HRESULT CORVAIEButton::QueryStatus(const com::GUID*, std::uint32_t count, com::OLECMD* commands, com::OLECMDTEXT*)
{
    if (count == 0)
        return com::E_INVALIDARG;
    if (!commands)
        return com::E_POINTER;
    // Only the first entry is written, however large count is.
    commands[0].cmdf = com::OLECMDF_ENABLED;
    return com::S_OK;
}

// In version 7 the menu belongs to the current tab's page window, when the frame has one.
platform::WindowHandle CORVAIEButton::MenuOwner(platform::WindowHandle frame)
{
    if (!version7_)
        return frame;
    auto& windows = platform::CurrentWindowLayer();
    platform::WindowHandle tab = 0;
    // The tab is the first visible child of the frame with class TabWindowClass. If the tab, the
    // view or the server window is missing, the frame is used instead.
    for (auto child = windows.FirstChild(frame); child; child = windows.NextSibling(child)) {
        if (windows.IsVisible(child) && windows.ClassName(child) == u"TabWindowClass") {
            tab = child;
            break;
        }
    }
    if (!tab)
        return frame;
    const auto view = windows.FindChild(tab, 0, u"Shell DocObject View");
    const auto server = view ? windows.FindChild(view, 0, u"Internet Explorer_Server") : 0;
    return server ? server : frame;
}

com::HRESULT CORVAIEButton::Exec(const com::GUID*, std::uint32_t, std::uint32_t, com::Variant*, com::Variant*)
{
    // Without a site or a browser, a click does nothing and still reports S_OK.
    if (!site_ || !browser_)
        return com::S_OK;
    // The menu's loop may let the host release the object or give it a new site: keep both until the end.
    com::Ptr<com::IUnknown> keepAlive(controlling_);
    // These local copies keep the browser and the link list fixed for the whole call, even if
    // SetSite replaces the members during the menu loop. links refers into shared, which outlives
    // every use of it.
    const com::Ptr<com::IWebBrowser2> browser = browser_;
    const std::shared_ptr<const std::vector<SiteLink>> shared = siteLinks_;
    const std::vector<SiteLink>& links = *shared;
    com::Ptr<com::IDispatch> document;
    // The menu appears only when the browser's document is an HTML document.
    if (com::Failed(browser->get_Document(document.Put())) || !document ||
        !com::Ptr<com::IHTMLDocument2>::QueryFrom(document.Get()))
        return com::S_OK;
    platform::WindowHandle frame = 0;
    // A failed get_HWND counts as having no frame, and the code below then returns before any menu
    // is shown.
    if (com::Failed(browser->get_HWND(&frame)))
        frame = 0;
    auto& windows = platform::CurrentWindowLayer();
    const platform::Point cursor = windows.CursorPos();

    platform::PopupMenuRequest menu;
    // Menu entry i, counted from 1, stands for links[i - 1]; the check after the menu relies on
    // that order.
    for (const auto& link : links)
        menu.items.push_back(MenuItemText(link.name));
    if (!frame)
        return com::S_OK;
    menu.owner = MenuOwner(frame);
    menu.point = cursor;

    // The window under the cursor is the toolbar holding the button; place the menu below that button.
    const platform::WindowHandle toolbar = windows.WindowFromPoint(cursor);
    bool pressed = false;
    int command = 0;
    if (toolbar) {
        // The hit test needs client coordinates; a negative index means the point is not over a
        // button.
        const int index = windows.ToolbarHitTest(toolbar, windows.ScreenToClient(toolbar, cursor));
        platform::Rect button;
        if (index >= 0 && windows.ToolbarButtonCommand(toolbar, index, command)) {
            pressed = true;
            if (windows.ToolbarButtonRect(toolbar, command, button)) {
                // The menu opens at the button's bottom-left corner, converted to screen
                // coordinates.
                menu.point = windows.ClientToScreen(toolbar, {button.left, button.bottom});
                // Example: a work area whose right edge is at 1920 and a corner at x 1800 leave
                // 120, which is under 150, so the menu moves to the bottom-right corner and opens
                // leftwards.
                if (windows.WorkArea().right - menu.point.x < kRightEdgeRoom) {
                    menu.point = windows.ClientToScreen(toolbar, {button.right, button.bottom});
                    menu.rightAligned = true;
                }
            }
        }
    }
    // The button is shown pressed whenever its command was found, even when its rectangle was not
    // and the menu stays at the cursor.
    if (pressed)
        windows.ToolbarPressButton(toolbar, command, true);
    const int chosen = windows.TrackPopupMenu(menu);
    if (pressed)
        windows.ToolbarPressButton(toolbar, command, false);

    // A result of 0 (menu dismissed) or one past the list is ignored; for example, chosen 2 opens
    // links[1].
    if (chosen >= 1 && static_cast<std::size_t>(chosen) <= links.size()) {
        const std::u16string& address = links[static_cast<std::size_t>(chosen) - 1].address;
        // Only addresses that IsOpenableAddress accepts are passed on to the window layer.
        if (IsOpenableAddress(address))
            windows.OpenAddress(frame, address);
    }
    return com::S_OK;
}

} // namespace quickpick
