#include "browserhost/HostMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>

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
    else
        return Failure(error::kUnknownType, "Unknown message type.");
    const auto window = WindowId(object.value(QLatin1String("window")));
    if (!window)
        return Failure(error::kBadMessage, "The message names no window.");
    request.window = *window;
    if (request.type == Request::Type::Open) {
        const QJsonValue version = object.value(QLatin1String("appVersion"));
        if (!version.isString())
            return Failure(error::kBadMessage, "The message has no appVersion.", window);
        request.appVersion = version.toString().toStdU16String();
    }
    ParsedMessage parsed;
    parsed.request = std::move(request);
    parsed.window = window;
    return parsed;
}

std::string ReplyFor(const Request& request)
{
    const char* type = request.type == Request::Type::Open    ? "opened"
                       : request.type == Request::Type::Close ? "closed"
                                                              : "clicked";
    return Compact(QJsonObject{{QLatin1String("type"), QLatin1String(type)},
                               {QLatin1String("window"), QJsonValue(static_cast<qint64>(request.window))}});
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
