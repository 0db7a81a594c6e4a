/*
 * Turns one frame's JSON text into a Request or into an error code with its text, and writes the
 * replies sent back. ParseMessage checks in a fixed order: a JSON object, a known type, an integer
 * window, then each type's own fields. ReadSave bounds the save body field by field. Most replies
 * are built as a QJsonObject and printed compact. ValuesReply alone writes its text by hand
 * through AppendJsonString, and it also yields a copy for the log with each value replaced by its
 * length.
 */
#include "browserhost/HostMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

#include "platform/Secure.h"
#include "platform/Text.h"

namespace browserhost {

namespace {

// Window ids are integers; JSON numbers arrive as doubles, exact up to 2^53.
std::optional<std::int64_t> WindowId(const QJsonValue& value)
{
    // Accepts only a JSON number: 42.0 gives 42, while 42.5, the string "42", infinity or any
    // value beyond 2^53 gives nothing.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr double kExact = 9007199254740992.0;
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kExact)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

// Builds the refused message; the window is passed once it is known, so that the error reply can
// name it.
ParsedMessage Failure(const char* code, std::string detail, std::optional<std::int64_t> window = std::nullopt)
{
    ParsedMessage parsed;
    parsed.error = code;
    parsed.detail = std::move(detail);
    parsed.window = window;
    return parsed;
}

std::string Compact(const QJsonObject& object)
{
    // Compact prints without spaces or newlines, and QJsonObject writes its keys in sorted order.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// A string member of the message; false when it is missing or no string.
bool Text(const QJsonObject& object, const char* key, std::u16string& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    out = value.toString().toStdU16String();
    return true;
}

// A string member of at most `limit` code units; false when it is missing, no string or longer.
bool BoundedText(const QJsonObject& object, const char* key, std::size_t limit, std::u16string& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // The limit counts UTF-16 code units, as QString::size does, so a character outside the Basic
    // Multilingual Plane counts as two.
    if (!value.isString() || static_cast<std::size_t>(value.toString().size()) > limit)
        return false;
    out = value.toString().toStdU16String();
    return true;
}

// As BoundedText, but a missing member is the empty text.
bool OptionalText(const QJsonObject& object, const char* key, std::size_t limit, std::u16string& out)
{
    if (!object.contains(QLatin1String(key))) {
        out.clear();
        return true;
    }
    // A member that is present but null or a number is refused, not treated as missing.
    return BoundedText(object, key, limit, out);
}

// The browser reports the frame's address; anything but a web page (a data:, file: or extension page) has no
// login to save. The full check is the site matching's, made by the handler.
bool IsWebAddressText(const std::u16string& address)
{
    const auto startsWith = [&address](std::u16string_view prefix) {
        if (address.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char16_t c = address[i];
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    };
    return startsWith(u"http://") || startsWith(u"https://");
}

// The body of a save message into `request`; the error's text when a field is out of bounds. Texts only, never
// a value, go into the error.
const char* ReadSave(const QJsonObject& object, Request& request)
{
    if (!BoundedText(object, "address", limits::kAddress, request.address) || !IsWebAddressText(request.address))
        return "The address is no http or https address of at most 2048 characters.";
    // A missing top is allowed and leaves request.top empty; a present one must pass the same
    // checks as the address.
    if (object.contains(QLatin1String("top")) &&
        (!BoundedText(object, "top", limits::kAddress, request.top) || !IsWebAddressText(request.top)))
        return "top is no http or https address of at most 2048 characters.";
    const QJsonValue inputs = object.value(QLatin1String("inputs"));
    if (!inputs.isArray())
        return "The message has no inputs.";
    const QJsonArray list = inputs.toArray();
    // The count is checked before reserve, so reserve never asks for more than 100 inputs.
    if (static_cast<std::size_t>(list.size()) > limits::kInputs)
        return "The form has more than 100 inputs.";
    request.form.inputs.reserve(static_cast<std::size_t>(list.size()));
    for (const QJsonValue& item : list) {
        if (!item.isObject())
            return "An input is no object.";
        const QJsonObject fields = item.toObject();
        SubmittedInput input;
        if (!BoundedText(fields, "type", limits::kInputType, input.type))
            return "An input's type is missing or longer than 32 characters.";
        // Lowercases the ASCII letters of the type, so "PASSWORD" and "password" compare alike
        // later.
        for (char16_t& c : input.type) {
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (!OptionalText(fields, "name", limits::kName, input.name) ||
            !OptionalText(fields, "id", limits::kName, input.id))
            return "An input's name or id is no string or longer than 256 characters.";
        const QJsonValue visible = fields.value(QLatin1String("visible"));
        if (!visible.isBool())
            return "An input's visible is no boolean.";
        input.visible = visible.toBool();
        // Taken last, so that an input refused for another field leaves no copy of its value here.
        if (!BoundedText(fields, "value", limits::kValue, input.value))
            return "An input's value is missing, no string or longer than 1024 characters.";
        request.form.inputs.push_back(std::move(input));
    }
    if (object.contains(QLatin1String("submit"))) {
        const QJsonValue submit = object.value(QLatin1String("submit"));
        std::u16string name;
        // The button's name goes to a local first and reaches submitName only when the whole
        // submit object passes; the label is written directly.
        if (!submit.isObject() || !OptionalText(submit.toObject(), "name", limits::kName, name) ||
            !OptionalText(submit.toObject(), "label", limits::kName, request.form.submitLabel))
            return "submit is no object of a name and a label of at most 256 characters.";
        request.form.submitName = std::move(name);
    }
    // nullptr means the body was accepted; each refusal is a string literal, so the caller may
    // keep the pointer.
    return nullptr;
}

QString ToQString(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// A JSON string of UTF-16 text, written by hand so that a value passes through no buffer but ours.
void AppendJsonString(std::string& out, const std::u16string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string utf8 = platform::ToAnsi(text);
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
    // The converted copy holds the value too, so it is wiped before it is freed.
    SecureWipe(utf8);
}

} // namespace

ParsedMessage ParseMessage(const std::string& frame)
{
    QJsonParseError problem{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(frame.data(), static_cast<qsizetype>(frame.size())), &problem);
    // A parse error, or a top level that is an array, number or string, is refused as bad JSON.
    if (problem.error != QJsonParseError::NoError || !document.isObject())
        return Failure(error::kBadJson, "The message is no JSON object.");
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        return Failure(error::kBadMessage, "The message has no type.");
    Request request;
    const QString name = type.toString();
    // Type names match case-sensitively; any other name is refused before the window is read, so
    // that error carries no window.
    if (name == QLatin1String("open"))
        request.type = Request::Type::Open;
    else if (name == QLatin1String("close"))
        request.type = Request::Type::Close;
    else if (name == QLatin1String("click"))
        request.type = Request::Type::Click;
    else if (name == QLatin1String("fill"))
        request.type = Request::Type::Fill;
    else if (name == QLatin1String("release"))
        request.type = Request::Type::Release;
    else if (name == QLatin1String("save"))
        request.type = Request::Type::Save;
    else
        return Failure(error::kUnknownType, "Unknown message type.");
    // Every type needs a window; from here on, each failure passes it so that the error reply
    // names it.
    const auto window = WindowId(object.value(QLatin1String("window")));
    if (!window)
        return Failure(error::kBadMessage, "The message names no window.");
    request.window = *window;
    switch (request.type) {
    case Request::Type::Open:
        if (!Text(object, "appVersion", request.appVersion))
            return Failure(error::kBadMessage, "The message has no appVersion.", window);
        break;
    case Request::Type::Click: {
        const QJsonValue openHere = object.value(QLatin1String("openHere"));
        if (!openHere.isUndefined() && !openHere.isBool())
            return Failure(error::kBadMessage, "openHere is no boolean.", window);
        // An absent openHere reads as false; when present, it must be a boolean.
        request.openHere = openHere.toBool(false);
        break;
    }
    case Request::Type::Fill:
        if (!Text(object, "address", request.address))
            return Failure(error::kBadMessage, "The message has no address.", window);
        break;
    case Request::Type::Release:
        if (!Text(object, "site", request.site))
            return Failure(error::kBadMessage, "The message names no site.", window);
        if (!Text(object, "address", request.address))
            return Failure(error::kBadMessage, "The message has no address.", window);
        // Unlike save, release's texts are neither bounded nor checked as web addresses here.
        if (object.contains(QLatin1String("top")) && !Text(object, "top", request.top))
            return Failure(error::kBadMessage, "top is no string.", window);
        break;
    case Request::Type::Save:
        if (const char* refused = ReadSave(object, request)) {
            // ReadSave may already have stored the values of inputs accepted before the refused
            // one, so they are wiped before the request is dropped.
            WipeSubmittedForm(request.form);
            return Failure(error::kBadMessage, refused, window);
        }
        break;
    case Request::Type::Close:
        break;
    }
    ParsedMessage parsed;
    parsed.request = std::move(request);
    // The window is set on success too, so the caller finds it in one place either way.
    parsed.window = window;
    return parsed;
}

std::string ReplyFor(const Request& request)
{
    // Starts as "opened" so that the Open case only breaks; Close and Click replace it.
    const char* type = "opened";
    switch (request.type) {
    case Request::Type::Open:
        break;
    case Request::Type::Close:
        type = "closed";
        break;
    case Request::Type::Click:
        type = "clicked";
        break;
    case Request::Type::Fill:
        return FillReply(request.window, fill::kNoMatch);
    case Request::Type::Release: {
        std::string loggable;
        // Sends an empty autoSend and no fields; the log text is built and then dropped.
        return ValuesReply(request.window, request.site, {}, {}, loggable);
    }
    case Request::Type::Save:
        return SavedReply(request.window, save::kNotNow);
    }
    // Reached only by Open, Close and Click.
    return Compact(QJsonObject{{QLatin1String("type"), QLatin1String(type)},
                               {QLatin1String("window"), QJsonValue(static_cast<qint64>(request.window))}});
}

std::string ClickReply(std::int64_t window, const std::u16string& visitAddress, const std::u16string& visitSite)
{
    QJsonObject object{{QLatin1String("type"), QLatin1String("clicked")},
                       {QLatin1String("window"), QJsonValue(static_cast<qint64>(window))}};
    // An empty address leaves out visit entirely; an empty site leaves just the address inside it.
    if (!visitAddress.empty()) {
        QJsonObject visit{{QLatin1String("address"), ToQString(visitAddress)}};
        if (!visitSite.empty())
            visit.insert(QLatin1String("site"), ToQString(visitSite));
        object.insert(QLatin1String("visit"), visit);
    }
    return Compact(object);
}

std::string FillReply(std::int64_t window, const char* result, const std::u16string& site)
{
    QJsonObject object{{QLatin1String("type"), QLatin1String("fill")},
                       {QLatin1String("window"), QJsonValue(static_cast<qint64>(window))},
                       {QLatin1String("result"), QLatin1String(result)}};
    // An empty site leaves the key out rather than sending an empty string.
    if (!site.empty())
        object.insert(QLatin1String("site"), ToQString(site));
    return Compact(object);
}

std::string SavedReply(std::int64_t window, const char* result, const std::u16string& site)
{
    QJsonObject object{{QLatin1String("type"), QLatin1String("saved")},
                       {QLatin1String("window"), QJsonValue(static_cast<qint64>(window))},
                       {QLatin1String("result"), QLatin1String(result)}};
    if (!site.empty())
        object.insert(QLatin1String("site"), ToQString(site));
    return Compact(object);
}

std::string ValuesReply(std::int64_t window, const std::u16string& site, const std::u16string& autoSend,
                        const std::vector<Field>& fields, std::string& loggable)
{
    // Room for every value at once, so that no growing copy leaves a value behind in freed memory.
    std::string out;
    out.reserve(64 * 1024);
    // Cleared first because the caller's string may be reused; afterwards it mirrors out in
    // everything except the values.
    loggable.clear();
    // Keys sorted, as in the other replies.
    auto both = [&](const std::string& text) {
        out += text;
        loggable += text;
    };
    both("{\"autoSend\":");
    AppendJsonString(out, autoSend);
    AppendJsonString(loggable, autoSend);
    both(",\"fields\":[");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        both(i ? ",{\"name\":" : "{\"name\":");
        AppendJsonString(out, fields[i].name);
        AppendJsonString(loggable, fields[i].name);
        both(",\"type\":");
        AppendJsonString(out, fields[i].type);
        AppendJsonString(loggable, fields[i].type);
        both(",\"value\":");
        AppendJsonString(out, fields[i].value);
        // The log copy shows only the length in UTF-16 code units: a value of "abc" appears as "(3
        // characters)".
        loggable += "\"(" + std::to_string(fields[i].value.size()) + " characters)\"";
        both("}");
    }
    both("],\"site\":");
    AppendJsonString(out, site);
    AppendJsonString(loggable, site);
    // The window is a plain integer, so std::to_string writes valid JSON that needs no escaping.
    both(",\"type\":\"values\",\"window\":" + std::to_string(window) + "}");
    return out;
}

std::string ErrorReply(const std::string& code, const std::string& message, std::optional<std::int64_t> window)
{
    QJsonObject object{{QLatin1String("type"), QLatin1String("error")},
                       {QLatin1String("error"), QString::fromStdString(code)},
                       {QLatin1String("message"), QString::fromStdString(message)}};
    // Parse failures that occur before the window is read pass no window, so the key is left out.
    if (window)
        object.insert(QLatin1String("window"), QJsonValue(static_cast<qint64>(*window)));
    return Compact(object);
}

} // namespace browserhost
