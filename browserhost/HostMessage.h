#pragma once
// The messages between the extension and the host, one JSON object per frame.
//
//   extension -> host                                     host -> extension
//   {"type":"open","window":W,"appVersion":"5.0 (X11…"}   {"type":"opened","window":W}
//   {"type":"close","window":W}                           {"type":"closed","window":W}
//   {"type":"click","window":W}                           {"type":"clicked","window":W}
//
// Every message gets exactly one reply, in order; a failure is {"type":"error","error":CODE,"message":TEXT}
// with "window" when the message named one. W is the browser's window id (an integer).
#include <cstdint>
#include <optional>
#include <string>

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
} // namespace error

struct Request {
    enum class Type { Open, Close, Click };
    Type type = Type::Open;
    std::int64_t window = 0;
    std::u16string appVersion; // open only
};

struct ParsedMessage {
    std::optional<Request> request; // set when the message is good
    std::string error;              // else the error code
    std::string detail;             // and its text
    std::optional<std::int64_t> window;
};

// Never throws; any bytes give a request or an error.
ParsedMessage ParseMessage(const std::string& frame);

std::string ReplyFor(const Request& request);
std::string ErrorReply(const std::string& code, const std::string& message,
                       std::optional<std::int64_t> window = std::nullopt);

} // namespace browserhost
