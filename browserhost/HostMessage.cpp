#include "browserhost/HostMessage.h"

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
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr double kExact = 9007199254740992.0;
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kExact)
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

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
    SecureWipe(utf8);
}

} // namespace

ParsedMessage ParseMessage(const std::string& frame)
{
    QJsonParseError problem{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(frame.data(), static_cast<qsizetype>(frame.size())), &problem);
    if (problem.error != QJsonParseError::NoError || !document.isObject())
        return Failure(error::kBadJson, "The message is no JSON object.");
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        return Failure(error::kBadMessage, "The message has no type.");
    Request request;
    const QString name = type.toString();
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
    else
        return Failure(error::kUnknownType, "Unknown message type.");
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
        if (object.contains(QLatin1String("top")) && !Text(object, "top", request.top))
            return Failure(error::kBadMessage, "top is no string.", window);
        break;
    case Request::Type::Close:
        break;
    }
    ParsedMessage parsed;
    parsed.request = std::move(request);
    parsed.window = window;
    return parsed;
}

std::string ReplyFor(const Request& request)
{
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
        return ValuesReply(request.window, request.site, {}, {}, loggable);
    }
    }
    return Compact(QJsonObject{{QLatin1String("type"), QLatin1String(type)},
                               {QLatin1String("window"), QJsonValue(static_cast<qint64>(request.window))}});
}

std::string ClickReply(std::int64_t window, const std::u16string& visitAddress, const std::u16string& visitSite)
{
    QJsonObject object{{QLatin1String("type"), QLatin1String("clicked")},
                       {QLatin1String("window"), QJsonValue(static_cast<qint64>(window))}};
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
        loggable += "\"(" + std::to_string(fields[i].value.size()) + " characters)\"";
        both("}");
    }
    both("],\"site\":");
    AppendJsonString(out, site);
    AppendJsonString(loggable, site);
    both(",\"type\":\"values\",\"window\":" + std::to_string(window) + "}");
    return out;
}

std::string ErrorReply(const std::string& code, const std::string& message, std::optional<std::int64_t> window)
{
    QJsonObject object{{QLatin1String("type"), QLatin1String("error")},
                       {QLatin1String("error"), QString::fromStdString(code)},
                       {QLatin1String("message"), QString::fromStdString(message)}};
    if (window)
        object.insert(QLatin1String("window"), QJsonValue(static_cast<qint64>(*window)));
    return Compact(object);
}

} // namespace browserhost
