/*
 * Hosts toolbar-button objects on behalf of browser windows. Handle parses one message, dispatches
 * it by type to Open, Close, Click, Fill, Release or Save, and returns that handler's reply. It
 * keeps a loggable copy, which a handler may replace with a redacted one. The button library and
 * its class factory are loaded on first need and kept. Each window id in buttons_ maps to a button
 * object and the site it was given, and Retire undoes both. Fill, Release and Save read the vault
 * through VaultSites. They ask the user only when canShowMenus_ allows it, and they run the logon
 * only after the checks that need no vault have passed.
 */
#include "browserhost/ButtonHost.h"

#include <algorithm>

#include "browserhost/BrowserSite.h"
#include "browserhost/CSaveLoginDlg.h"
#include "browserhost/VaultSites.h"
#include "core/EnsureLoggedOn.h"
#include "core/NeverSaveList.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteAddress.h"
#include "core/StorableText.h"
#include "core/SubmittedLogin.h"
#include "platform/MessageService.h"
#include "platform/Registry.h"
#include "platform/Secure.h"
#include "platform/Text.h"
#include "platform/com/Guid.h"
#include "toolbarbutton/QuickpickExports.h"
#include "toolbarbutton/QuickpickIds.h"

namespace browserhost {

namespace {

// Given whenever the class value or its InprocServer32 path yields no text, including a class
// value that is not a GUID.
constexpr const char* kNotRegistered = "The Orvanta button is not registered for this user.";

// A registry string value without its terminating zero; empty when missing or not text.
std::u16string StringValue(platform::Hive hive, const std::u16string& key, const std::u16string& name)
{
    // The value is taken as raw little-endian UTF-16. Missing data, data under two bytes, or an
    // odd byte count all count as no text.
    const auto value = platform::RegQueryValue(hive, key, name);
    if (!value || value->data.size() < 2 || value->data.size() % 2 != 0)
        return {};
    std::u16string text(value->data.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(value->data[2 * i] | (value->data[2 * i + 1] << 8));
    // Every trailing zero is dropped, not just one, so "ab\0\0" becomes "ab".
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    return text;
}

// An origin as people read it: the port only when it is not the scheme's own.
std::u16string ShownOrigin(const WebAddress& address)
{
    const bool defaultPort = address.port == (address.https ? 443 : 80);
    return platform::FromAnsi((address.https ? "https://" : "http://") + address.host +
                              (defaultPort ? "" : ":" + std::to_string(address.port)));
}

std::string Hex(com::HRESULT result)
{
    static const char digits[] = "0123456789ABCDEF";
    // Taken as unsigned so that a negative result prints its bit pattern: -1 gives 0xFFFFFFFF.
    auto bits = static_cast<std::uint32_t>(result);
    std::string text = "0x00000000";
    // Fills positions 9 down to 2 from the lowest nibble up, so 1 becomes 0x00000001. The "0x"
    // prefix is never touched.
    for (int i = 9; i >= 2; --i, bits >>= 4)
        text[static_cast<std::size_t>(i)] = digits[bits & 0xF];
    return text;
}

} // namespace

ButtonHost::~ButtonHost()
{
    // Every button is detached from its site before the map is cleared. The factory is released
    // after all the objects it made, and library_, declared before factory_, is unloaded after it.
    for (auto& entry : buttons_)
        Retire(entry.second);
    buttons_.clear();
    factory_.Reset();
}

void ButtonHost::Retire(Button& button)
{
    // The object may be null when creation failed in Open. The site is still released after it.
    if (button.object)
        button.object->SetSite(nullptr);
    button.object.Reset();
    button.site.Reset();
}

bool ButtonHost::LoadButtonClass(std::string& reason)
{
    // Once a factory is held, later calls return at once without reading the registry again.
    if (factory_)
        return true;
    const std::u16string classText = StringValue(platform::Hive::CurrentUser, std::u16string(quickpick::kExtensionKey),
                                                 std::u16string(quickpick::kExtensionClassValue));
    // The class text must parse as a GUID before it goes into the key path. Otherwise the path
    // stays empty and the not-registered reason is given.
    const auto clsid = com::GuidFromString(classText);
    const std::u16string path =
        clsid ? StringValue(platform::Hive::ClassesRoot, u"CLSID\\" + classText + u"\\InprocServer32", u"") : u"";
    if (path.empty()) {
        reason = kNotRegistered;
        return false;
    }
    // A library kept from an earlier call, whose class-object request failed, is reused here
    // without the path being checked again.
    if (!library_) {
        // Loading runs the library's constructors: only a file no one else can have put or changed there.
        if (const std::string untrusted = platform::UntrustedLibraryReason(path); !untrusted.empty()) {
            reason = "The registered Orvanta button library is not loaded: " + untrusted + ".";
            return false;
        }
        std::string error;
        library_ = platform::DynamicLibrary::Open(path, error);
        if (!library_) {
            reason = "The Orvanta button library cannot be loaded: " + error;
            return false;
        }
    }
    const auto getClassObject = library_->FunctionOf<quickpick::DllGetClassObjectFn>(quickpick::kDllGetClassObject);
    if (!getClassObject) {
        // A library without the export is unloaded at once, so a later registration is opened
        // afresh.
        library_.reset();
        reason = "The registered library is no Orvanta button library.";
        return false;
    }
    const com::HRESULT result =
        getClassObject(*clsid, com::IClassFactory::uuid, reinterpret_cast<void**>(factory_.Put()));
    // A success code that leaves the factory null is treated as a failure too.
    if (com::Failed(result) || !factory_) {
        factory_.Reset();
        reason = "The Orvanta button library has no button class (" + Hex(result) + ").";
        return false;
    }
    return true;
}

std::string ButtonHost::Handle(const std::string& frame)
{
    // Cleared first so that a reply a handler writes into loggable_ (Release, through ValuesReply)
    // survives. Any other reply is logged as it stands.
    loggable_.clear();
    ParsedMessage parsed = ParseMessage(frame);
    std::string reply;
    // An unparsable frame still gets an error reply, addressed to whatever window id the parser
    // recovered.
    if (!parsed.request) {
        reply = ErrorReply(parsed.error, parsed.detail, parsed.window);
    } else {
        switch (parsed.request->type) {
        case Request::Type::Open:
            reply = Open(*parsed.request);
            break;
        case Request::Type::Close:
            reply = Close(*parsed.request);
            break;
        case Request::Type::Click:
            reply = Click(*parsed.request);
            break;
        case Request::Type::Fill:
            reply = Fill(*parsed.request);
            break;
        case Request::Type::Release:
            reply = Release(*parsed.request);
            break;
        case Request::Type::Save:
            reply = Save(*parsed.request);
            break;
        }
    }
    if (loggable_.empty())
        loggable_ = reply;
    return reply;
}

std::string ButtonHost::Open(const Request& request)
{
    // A window the extension announces again (after its own restart) gets a fresh button.
    if (auto known = buttons_.find(request.window); known != buttons_.end()) {
        Retire(known->second);
        buttons_.erase(known);
    }
    // Counted after an announced window's old button is removed, so re-announcing a known window
    // at the limit still succeeds.
    if (buttons_.size() >= kMaxButtons)
        return ErrorReply(error::kFailed,
                          "Too many windows: the Orvanta button serves at most " + std::to_string(kMaxButtons) +
                              " browser windows at once.",
                          request.window);
    std::string reason;
    if (!LoadButtonClass(reason))
        return ErrorReply(error::kNotRegistered, reason, request.window);
    Button button;
    com::HRESULT result =
        factory_->CreateInstance(nullptr, com::IObjectWithSite::uuid, reinterpret_cast<void**>(button.object.Put()));
    if (com::Succeeded(result)) {
        auto site = BrowserSite::Create(request.appVersion, frame_);
        button.site = com::Ptr<com::IUnknown>(site.Get());
        // SetSite's result replaces the creation result, so a failure in either step reaches the
        // same cleanup.
        result = button.object->SetSite(button.site.Get());
    }
    if (com::Failed(result)) {
        // Retire copes with a partly built button: the object may be null, or the site may already
        // be set.
        Retire(button);
        return ErrorReply(error::kFailed, "The Orvanta button could not be created (" + Hex(result) + ").",
                          request.window);
    }
    buttons_.emplace(request.window, std::move(button));
    return ReplyFor(request);
}

std::string ButtonHost::Close(const Request& request)
{
    const auto known = buttons_.find(request.window);
    // A close for a window with no button is reported as an error, not ignored, so a repeated
    // close gets an error.
    if (known == buttons_.end())
        return ErrorReply(error::kUnknownWindow, "No button for this window.", request.window);
    Retire(known->second);
    buttons_.erase(known);
    return ReplyFor(request);
}

std::string ButtonHost::Click(const Request& request)
{
    const auto known = buttons_.find(request.window);
    if (known == buttons_.end()) {
        // A window whose open failed because nothing was registered says so again on its click.
        std::string reason;
        if (!LoadButtonClass(reason))
            return ErrorReply(error::kNotRegistered, reason, request.window);
        return ErrorReply(error::kUnknownWindow, "No button for this window.", request.window);
    }
    // Checked after the window lookup, so an unknown window gets its own error even without a
    // display.
    if (!canShowMenus_)
        return ErrorReply(error::kNoDisplay, "There is no display to show the menu on.", request.window);
    // The menu's loop may not close this window's button under it (messages wait), but hold it all the same.
    const auto target = com::Ptr<com::IOleCommandTarget>::QueryFrom(known->second.object.Get());
    if (!target)
        return ErrorReply(error::kFailed, "The Orvanta button takes no commands.", request.window);
    // The button reads its sites when it is given its site. Given it again here, the menu shows the sites as
    // they are now: one added or deleted by another tool since the window opened is in the very next menu.
    known->second.object->SetSite(known->second.site.Get());
    // A web address chosen while the extension can open it goes back to the browser that asked.
    std::u16string chosen;
    if (request.openHere) {
        // Takes only addresses ParseWebAddress accepts; any other returns false and goes to the
        // desktop's handler. The lambda refers to chosen, so it is cleared right after Exec, while
        // chosen still exists.
        frameWindow_.SetTaker([&chosen](const std::u16string& address) {
            if (!ParseWebAddress(address))
                return false;
            chosen = address;
            return true;
        });
    }
    // The button's menu runs inside Exec. A choice that opens an address reaches the frame's
    // openAddress, and so the taker, before Exec returns.
    const com::HRESULT result = target->Exec(nullptr, 0, 0, nullptr, nullptr);
    frameWindow_.SetTaker({});
    if (com::Failed(result))
        return ErrorReply(error::kFailed, "The Orvanta button failed (" + Hex(result) + ").", request.window);
    // Empty when nothing was chosen, when openHere was not set, or when the address was no web
    // address.
    if (chosen.empty())
        return ReplyFor(request);
    // The shortcut's address is the stored one plus "?" and the name's checksum: the checksum tells which site
    // it is, and the browser gets the stored address itself (the "?" would corrupt an address with a query).
    VaultSites sites;
    std::string whyNot;
    // If the vault cannot be read, or no site matches the shortcut address, the chosen address is
    // sent back as it is, with no site name.
    if (sites.Load(whyNot)) {
        if (const auto site = sites.FromShortcutAddress(chosen))
            return ClickReply(request.window, site->second, site->first);
    }
    return ClickReply(request.window, chosen, {});
}

std::string ButtonHost::Fill(const Request& request)
{
    VaultSites sites;
    std::string whyNot;
    if (!sites.Load(whyNot))
        return ErrorReply(error::kNoVault, "The vault cannot be read: " + whyNot, request.window);
    const std::vector<std::u16string> names = sites.Matching(request.address);
    if (names.empty())
        return FillReply(request.window, fill::kNoMatch);
    if (names.size() == 1)
        return FillReply(request.window, fill::kSite, names.front());
    // Several: the user chooses from our own menu at the pointer, which no page can draw or imitate.
    if (!canShowMenus_)
        return ErrorReply(error::kNoDisplay, "There is no display to show the menu on.", request.window);
    auto& windows = platform::CurrentWindowLayer();
    platform::PopupMenuRequest menu;
    menu.items = names;
    menu.point = windows.CursorPos();
    menu.owner = frame_;
    // The menu returns a 1-based item number. With three names, 2 picks names[1]; 0 or anything
    // above the count counts as dismissed.
    const int chosen = windows.TrackPopupMenu(menu);
    if (chosen < 1 || static_cast<std::size_t>(chosen) > names.size())
        return FillReply(request.window, fill::kDismissed);
    return FillReply(request.window, fill::kSite, names[static_cast<std::size_t>(chosen) - 1]);
}

bool ButtonHost::Confirm(const std::u16string& text)
{
    // With no display every question is answered no, so a fill that needs confirmation is
    // declined.
    if (!canShowMenus_)
        return false;
    return platform::ShowMessage(nullptr, text, u"Orvanta", platform::MsgIcon::Warning, platform::MsgButtons::YesNo) ==
           platform::IDYES;
}

bool ButtonHost::EnsureLoggedOn(const Request& request, std::string& failure)
{
    bool loggedOn = SessionKeyMapping::IsLoggedOn();
    if (!loggedOn) {
        // A logon that throws becomes a no-vault error reply instead of escaping Handle.
        try {
            loggedOn = LogOnIfNeeded();
        } catch (const std::exception& problem) {
            failure =
                ErrorReply(error::kNoVault, std::string("The vault cannot be read: ") + problem.what(), request.window);
            return false;
        }
    }
    if (!loggedOn)
        failure = ErrorReply(error::kLoggedOff, "Nobody is logged on: the logon did not succeed.", request.window);
    return loggedOn;
}

std::string ButtonHost::Release(const Request& request)
{
    VaultSites sites;
    std::string whyNot;
    if (!sites.Load(whyNot))
        return ErrorReply(error::kNoVault, "The vault cannot be read: " + whyNot, request.window);
    // Unknown site names are refused before any address check or question.
    const auto stored = sites.AddressOf(request.site);
    if (!stored)
        return ErrorReply(error::kUnknownSite, "The vault holds no site of that name.", request.window);
    // Checked again here: the extension's word that the frame belongs to the site is not taken.
    const auto storedAddress = ParseWebAddress(*stored);
    const auto frameAddress = ParseWebAddress(request.address);
    if (!storedAddress || !frameAddress || !MatchSiteAddress(*storedAddress, *frameAddress))
        return ErrorReply(error::kMismatch, "The page does not belong to the site.", request.window);

    const std::u16string frameOrigin = ShownOrigin(*frameAddress);
    // With no top address given, the cross-origin question is skipped.
    if (!request.top.empty()) {
        const auto topAddress = ParseWebAddress(request.top);
        // A top address that does not parse counts as another origin and is shown as "another
        // page".
        if (!topAddress || topAddress->Origin() != frameAddress->Origin()) {
            const std::u16string topOrigin = topAddress ? ShownOrigin(*topAddress) : std::u16string(u"another page");
            if (!Confirm(u"The login form of " + frameOrigin + u" is in a frame of " + topOrigin +
                         u".\nFill the stored login of \"" + request.site + u"\" into it?"))
                return ErrorReply(error::kDeclined, "Not filled: the frame is not of the page's origin.",
                                  request.window);
        }
    }
    // Asked after the frame question, so a plain-http frame inside another origin needs two yeses.
    if (!frameAddress->IsSecureContext()) {
        if (!Confirm(u"The page " + frameOrigin +
                     u" is not encrypted: what is typed there can be read on the way."
                     u"\nFill the stored login of \"" +
                     request.site + u"\" anyway?"))
            return ErrorReply(error::kDeclined, "Not filled: the page is not encrypted.", request.window);
    }

    // The logon runs only after the match and the questions, so a declined or mismatched fill
    // never starts the logon tool.
    if (std::string failure; !EnsureLoggedOn(request, failure))
        return failure;
    std::u16string autoSend;
    std::vector<Field> fields;
    if (!sites.Fields(request.site, autoSend, fields)) {
        // A failed read is reported as logged off when nobody is logged on by then, and as a plain
        // failure otherwise.
        if (!SessionKeyMapping::IsLoggedOn())
            return ErrorReply(error::kLoggedOff, "Nobody is logged on.", request.window);
        return ErrorReply(error::kFailed, "The stored login cannot be read.", request.window);
    }
    // ValuesReply also writes the redacted form into loggable_, and Handle keeps that one instead
    // of the reply.
    std::string reply = ValuesReply(request.window, request.site, autoSend, fields, loggable_);
    // The plain field values are wiped as soon as the reply holds them.
    for (auto& field : fields)
        SecureWipe(field.value);
    return reply;
}

namespace {

// A submitted login and the decrypted lists it was compared with: wiped on every way out.
struct SaveValues {
    // A reference to the request's own form, so the destructor wipes the request's copy, not a
    // duplicate.
    SubmittedForm& form;
    SubmittedLogin login;
    std::vector<StoredLogin> stored;
    explicit SaveValues(SubmittedForm& submitted) : form(submitted) {}
    ~SaveValues()
    {
        WipeSubmittedForm(form);
        WipeSubmittedLogin(login);
        for (StoredLogin& site : stored)
            WipeFieldList(site.fields);
    }
    // Not copyable, so no second, unwiped copy of the values can be made.
    SaveValues(const SaveValues&) = delete;
    SaveValues& operator=(const SaveValues&) = delete;
};

// The address a new site is stored under: the frame's own, without user info, query and fragment.
std::u16string StoredAddress(const WebAddress& address)
{
    const bool defaultPort = address.port == (address.https ? 443 : 80);
    return platform::FromAnsi((address.https ? "https://" : "http://") + address.host +
                              (defaultPort ? "" : ":" + std::to_string(address.port)) + address.path);
}

} // namespace

std::string ButtonHost::Save(Request& request)
{
    // Declared first, so its destructor wipes the form, the built login and the stored lists on
    // every return below.
    SaveValues values(request.form);
    // The frame's own address decides everything: a form in a frame of another origin is saved under the frame's.
    const auto frameAddress = ParseWebAddress(request.address);
    if (!frameAddress)
        return ErrorReply(error::kBadMessage, "The address is no http or https address.", request.window);
    const std::string origin = frameAddress->Origin();
    // A blocked origin is answered before the form is even turned into a login.
    if (NeverSaveList::Contains(origin))
        return SavedReply(request.window, save::kBlocked);
    values.login = BuildSubmittedLogin(values.form);
    // The form is wiped as soon as the login is built from it, and the destructor wipes it once
    // more.
    WipeSubmittedForm(values.form);
    // Known before anyone is asked to log on: a form without a password has nothing to save.
    if (!values.login.hasPassword)
        return SavedReply(request.window, save::kNoLogin);
    // Only tests whether the fields fit a stored entry. The plain text it returns is wiped at
    // once.
    if (auto fits = SiteTable::PlainValueOf(values.login.fields); fits) {
        SecureWipe(*fits);
    } else {
        return ErrorReply(error::kFailed, "The form's fields are too long to be stored.", request.window);
    }
    // The logon comes after the checks that need no vault, so a form with no password, or fields
    // too long, never starts the logon tool.
    if (std::string failure; !EnsureLoggedOn(request, failure))
        return failure;

    VaultSites sites;
    std::string whyNot;
    if (!sites.Load(whyNot))
        return ErrorReply(error::kNoVault, "The vault cannot be read: " + whyNot, request.window);
    // Each site matching the frame is collected with its decrypted fields for DecideSave. A site
    // whose fields cannot be read is left out.
    for (const std::u16string& name : sites.Matching(request.address)) {
        std::u16string autoSend;
        if (auto list = sites.FieldsOf(name, autoSend))
            values.stored.push_back({name, *sites.AddressOf(name), std::move(*list)});
    }
    const SaveDecision decision = DecideSave(values.login, request.address, values.stored);
    switch (decision.kind) {
    case SaveDecision::Kind::NoLogin:
        return SavedReply(request.window, save::kNoLogin);
    case SaveDecision::Kind::Unchanged:
        return SavedReply(request.window, save::kUnchanged, decision.site);
    case SaveDecision::Kind::New:
    case SaveDecision::Kind::Update:
        break;
    }
    std::u16string userName; // of the site to update
    // Clears the user name on every return that follows.
    ScopedWipe<std::u16string> wipeUser(userName);
    if (decision.kind == SaveDecision::Kind::Update) {
        const auto stored = std::find_if(values.stored.begin(), values.stored.end(),
                                         [&](const StoredLogin& site) { return site.name == decision.site; });
        userName = StoredUserName(stored->fields);
        // Not asked when the change would write over another field or not reach the password.
        if (!CanUpdatePassword(stored->fields, userName))
            return ErrorReply(error::kFailed,
                              "The stored login has more fields than a password change here can keep: change it in "
                              "the editor.",
                              request.window);
    }
    // Checked only after the decision, so the blocked, no-login and unchanged cases are answered
    // even without a display.
    if (!canShowMenus_)
        return ErrorReply(error::kNoDisplay, "There is no display to ask on.", request.window);

    if (decision.kind == SaveDecision::Kind::Update) {
        // The one-argument dialog is the update question for an existing site. Anything but OK
        // means not now.
        CSaveLoginDlg question(decision.site);
        if (question.DoModal() != ui::IDOK)
            return SavedReply(request.window, save::kNotNow);
        if (!sites.UpdatePassword(decision.site, userName, values.login.password))
            return ErrorReply(error::kFailed, "The password of the site could not be changed.", request.window);
        return SavedReply(request.window, save::kUpdated, decision.site);
    }

    const std::u16string host = platform::FromAnsi(frameAddress->host);
    const std::u16string address = StoredAddress(*frameAddress);
    // The name and the address are stored in the clear and go into the backup file: only storable text.
    if (!IsStorableText(address))
        return ErrorReply(error::kBadMessage, "The address cannot be stored.", request.window);
    CSaveLoginDlg question(host, host, values.login.userName, address);
    const int answer = question.DoModal();
    // Never puts the whole origin on the never list, so later saves from it stop at the list check
    // near the top.
    if (answer == CSaveLoginDlg::IDC_NEVER) {
        if (!NeverSaveList::Add(origin))
            return ErrorReply(error::kFailed, "The choice could not be remembered.", request.window);
        return SavedReply(request.window, save::kNever);
    }
    // A cancelled dialog and a name that IsSiteName rejects are both answered as not now, without
    // an error.
    if (answer != ui::IDOK || !IsSiteName(question.Name()))
        return SavedReply(request.window, save::kNotNow);
    // Insert returns the name the site was stored under, and the reply reports that name.
    const auto name = sites.Insert(question.Name(), address, values.login.fields);
    if (!name) {
        if (!SessionKeyMapping::IsLoggedOn())
            return ErrorReply(error::kLoggedOff, "Nobody is logged on.", request.window);
        return ErrorReply(error::kFailed, "The site could not be stored.", request.window);
    }
    return SavedReply(request.window, save::kSaved, *name);
}

} // namespace browserhost
