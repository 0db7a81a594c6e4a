#pragma once
// The messages between the extension and the host, one JSON object per frame.
//
//   extension -> host                                     host -> extension
//   {"type":"open","window":W,"appVersion":"5.0 (X11…"}   {"type":"opened","window":W}
//   {"type":"close","window":W}                           {"type":"closed","window":W}
//   {"type":"click","window":W[,"openHere":true]}         {"type":"clicked","window":W[,"visit":V]}
//   {"type":"fill","window":W,"address":A}                {"type":"fill","window":W,"result":R[,"site":S]}
//   {"type":"release","window":W,"site":S,"address":A     {"type":"values","window":W,"site":S,"autoSend":T,
//    [,"top":A2]}                                           "fields":[{"type":…,"name":…,"value":…},…]}
//   {"type":"save","window":W,"address":A[,"top":A2],      {"type":"saved","window":W,"result":R[,"site":S]}
//    "inputs":[{"type":…,"name":…,"id":…,"value":…,
//               "visible":true},…][,"submit":{"name":…,"label":…}]}
//
// A click whose extension can open addresses itself ("openHere") gets the chosen web address back as V,
// {"address":…[,"site":S]}, instead of the host handing it to the desktop: the stored address without the
// shortcut's checksum, and the site it belongs to when the vault holds one. "fill" asks which stored site
// belongs to the page at A (the tab's address as the browser reports it): R is "site" (one match, or the one
// chosen from the host's menu of several), "no-match" or "dismissed". "release" asks for the values of site S
// for the frame at A (A2: the tab's address when the frame is another); the host checks the match again, runs
// the logon tool when nobody is logged on, and asks the user first when the frame is not a secure context or
// not of the tab's origin. Values appear only in the "values" reply, never in an error or the host's log.
//
// "save" carries a login form the user submitted in the frame at A (A2: the tab's address when the frame is
// another): every input of the form in document order, and the button that submitted it when known. The host
// makes the field list, asks the user in its own window and stores the site; R is "saved" (S: the new site's
// name), "updated" (S's password changed), "unchanged" (S holds these values already; nothing asked), "never"
// (the user chose never to save for this origin), "blocked" (the origin is on that list; nothing asked),
// "not-now" or "no-login" (no filled, visible password). Each field is bounded (see `limits`); a message out of
// bounds is refused whole, and neither a reply nor the log ever shows a value it carried.
//
// Every message gets exactly one reply, in order; a failure is {"type":"error","error":CODE,"message":TEXT}
// with "window" when the message named one. W is the browser's window id (an integer).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/SubmittedLogin.h"

namespace browserhost {

// The error codes of the reply.
namespace error {
inline constexpr const char* kTooLong = "too-long";         // the frame's length is over the limit
inline constexpr const char* kShortRead = "short-read";     // the stream ended inside a frame
inline constexpr const char* kBadJson = "bad-json";         // the frame is no JSON object
inline constexpr const char* kBadMessage = "bad-message";   // a field is missing or of the wrong kind
inline constexpr const char* kUnknownType = "unknown-type"; // "type" names no message
inline constexpr const char* kUnknownWindow = "unknown-window";
inline constexpr const char* kNotRegistered = "not-registered"; // no button library is registered or loadable
inline constexpr const char* kNoDisplay = "no-display";         // the host has no display for the menu
inline constexpr const char* kFailed = "failed";                // the button object failed
inline constexpr const char* kUnknownSite = "unknown-site";     // the vault holds no site of that name
inline constexpr const char* kMismatch = "mismatch";            // the frame's address does not match the site
inline constexpr const char* kLoggedOff = "logged-off";         // nobody is logged on and the logon failed
inline constexpr const char* kDeclined = "declined";            // the user said no to filling this frame
inline constexpr const char* kNoVault = "no-vault";             // the vault cannot be read
inline constexpr const char* kRefused = "refused";              // the host was not started by our extension
} // namespace error

// The bounds of a save message, in UTF-16 code units.
namespace limits {
inline constexpr std::size_t kAddress = 2048;
inline constexpr std::size_t kInputs = 100;
inline constexpr std::size_t kInputType = 32;
inline constexpr std::size_t kName = 256; // an input's name and id, the button's name and label
inline constexpr std::size_t kValue = 1024;
} // namespace limits

struct Request {
    enum class Type { Open, Close, Click, Fill, Release, Save };
    Type type = Type::Open;
    std::int64_t window = 0;
    std::u16string appVersion; // open
    bool openHere = false;     // click: the extension opens web addresses itself
    std::u16string address;    // fill, release, save: the page's or frame's address
    std::u16string top;        // release, save: the tab's address, when the frame is not the tab's own page
    std::u16string site;       // release: the site's name
    SubmittedForm form;        // save: holds values; wiped by whoever handles the request
};

// What became of a save.
namespace save {
inline constexpr const char* kSaved = "saved";
inline constexpr const char* kUpdated = "updated";
inline constexpr const char* kUnchanged = "unchanged";
inline constexpr const char* kNever = "never";
inline constexpr const char* kBlocked = "blocked";
inline constexpr const char* kNotNow = "not-now";
inline constexpr const char* kNoLogin = "no-login";
} // namespace save

// What a fill finds.
namespace fill {
inline constexpr const char* kSite = "site";
inline constexpr const char* kNoMatch = "no-match";
inline constexpr const char* kDismissed = "dismissed";
} // namespace fill

struct Field {
    std::u16string type;
    std::u16string name;
    std::u16string value;
};

struct ParsedMessage {
    std::optional<Request> request; // set when the message is good
    std::string error;              // else the error code
    std::string detail;             // and its text
    std::optional<std::int64_t> window;
};

// Never throws; any bytes give a request or an error. A save request holds values: the caller wipes them.
ParsedMessage ParseMessage(const std::string& frame);

// The plain reply of open, close and a click that opened nothing here; for fill and release, "no-match" and
// an empty list; for save, "not-now".
std::string ReplyFor(const Request& request);
std::string ClickReply(std::int64_t window, const std::u16string& visitAddress, const std::u16string& visitSite);
std::string FillReply(std::int64_t window, const char* result, const std::u16string& site = {});
std::string SavedReply(std::int64_t window, const char* result, const std::u16string& site = {});
// The one reply that holds values; the caller wipes the text once it is written. `loggable` gets the same
// reply as the host's log may show it: each value replaced by its length.
std::string ValuesReply(std::int64_t window, const std::u16string& site, const std::u16string& autoSend,
                        const std::vector<Field>& fields, std::string& loggable);
std::string ErrorReply(const std::string& code, const std::string& message,
                       std::optional<std::int64_t> window = std::nullopt);

} // namespace browserhost
