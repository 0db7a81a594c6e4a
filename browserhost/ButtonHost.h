#pragma once
// The host's part of the browser: finds the toolbar button the way the browser would (the extension key under
// HKEY_CURRENT_USER names the class, whose InprocServer32 under HKEY_CLASSES_ROOT names the library), loads it,
// and keeps one button object per browser window, each with a site of its own. Handles one message at a time
// and answers each with one reply (see HostMessage.h). Filling a login is decided here, not in the extension,
// which a page can influence: which sites match a page, the match checked again before values are released,
// the confirmations, and the logon when nobody is logged on. So is saving one: the field list made from the
// submitted form, the question asked in the host's own window, the never list.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "browserhost/BrowserFrame.h"
#include "browserhost/HostMessage.h"
#include "platform/DynamicLibrary.h"
#include "platform/WindowLayer.h"
#include "platform/com/CommandTarget.h"
#include "platform/com/Ptr.h"

namespace browserhost {

class ButtonHost {
public:
    // Each button holds the site list of its own: a browser (or anything speaking for one) opening window after
    // window must not grow the host without bound. An open past this many is answered with an error.
    static constexpr std::size_t kMaxButtons = 64;

    // frame: the host's hidden top-level window, the frame every site reports. canShowMenus: false when the
    // host has no display, so that a click is answered with an error instead of a menu nobody can see (and a
    // question that needs the user is refused).
    ButtonHost(BrowserFrame& frame, bool canShowMenus)
        : frameWindow_(frame), frame_(reinterpret_cast<platform::WindowHandle>(static_cast<QWidget*>(&frame))),
          canShowMenus_(canShowMenus)
    {
    }
    // Each button is told SetSite(nullptr) and released.
    ~ButtonHost();
    ButtonHost(const ButtonHost&) = delete;
    ButtonHost& operator=(const ButtonHost&) = delete;

    // The reply to one frame's message. A click runs the button's menu before it returns; a release may run
    // the logon tool and wait for it.
    std::string Handle(const std::string& frame);
    // The last reply as the log may show it (values replaced by their lengths).
    const std::string& LoggableReply() const { return loggable_; }

    std::size_t ButtonCount() const { return buttons_.size(); }

private:
    struct Button {
        com::Ptr<com::IObjectWithSite> object;
        com::Ptr<com::IUnknown> site;
    };

    std::string Open(const Request& request);
    std::string Close(const Request& request);
    std::string Click(const Request& request);
    std::string Fill(const Request& request);
    std::string Release(const Request& request);
    // Takes the request's values and wipes them.
    std::string Save(Request& request);
    // The logon tool when nobody is logged on: true once someone is; the error reply in `failure` otherwise.
    bool EnsureLoggedOn(const Request& request, std::string& failure);
    // Asks the user a yes-or-no question about filling; false when the answer is no or nobody can be asked.
    bool Confirm(const std::u16string& text);
    // Loads the registered library and takes its class factory, once; false (with the reason) when nothing
    // usable is registered. Tried again on the next window, so that a registration made later counts.
    bool LoadButtonClass(std::string& reason);
    static void Retire(Button& button);

    BrowserFrame& frameWindow_;
    platform::WindowHandle frame_;
    bool canShowMenus_;
    std::string loggable_;
    std::unique_ptr<platform::DynamicLibrary> library_;
    com::Ptr<com::IClassFactory> factory_;
    std::map<std::int64_t, Button> buttons_;
};

} // namespace browserhost
