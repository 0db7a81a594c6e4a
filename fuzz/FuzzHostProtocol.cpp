// Any bytes as the stream a browser writes to quickpick-host: the frame reader, fed in small uneven pieces,
// gives frames no longer than the limit and exactly as announced, ends cleanly or reports the cut, and the
// message parser turns every frame into a request or an error whose reply is a JSON object. The replies of fill
// and release are built from what the message carried: a values reply is a JSON object whose fields come back as
// given, and its log form shows no value. A save message is read only within its bounds, a refused one's error
// shows none of the values it carried, and the field list made from a read one is a list of whole triples of
// the form's own texts.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "browserhost/FrameReader.h"
#include "browserhost/HostMessage.h"
#include "core/SubmittedLogin.h"
#include "platform/Text.h"

namespace {

QJsonObject CheckReply(const std::string& reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(reply));
    if (!document.isObject() || !document.object().value(QLatin1String("type")).isString())
        std::abort();
    return document.object();
}

// The replies a fill and a release can get, made of the message's own texts.
void CheckFillReplies(const browserhost::Request& request)
{
    CheckReply(browserhost::FillReply(request.window, browserhost::fill::kSite, request.address));
    CheckReply(browserhost::ClickReply(request.window, request.address, request.site));
    // A value made of the message's texts, so that the fuzzer reaches the escaping with whatever it finds.
    const std::u16string value = u"\u2603" + request.address + request.top + u"\u2603";
    const std::vector<browserhost::Field> fields = {{request.site, request.top, value},
                                                    {u"password", request.address, value}};
    std::string loggable;
    const QJsonObject values =
        CheckReply(browserhost::ValuesReply(request.window, request.site, request.top, fields, loggable));
    // Texts travel as UTF-8: what comes back is the text as UTF-8 can carry it (a lone surrogate does not).
    const auto asSent = [](const std::u16string& text) { return platform::FromAnsi(platform::ToAnsi(text)); };
    const QJsonArray returned = values.value(QLatin1String("fields")).toArray();
    if (returned.size() != 2 || values.value(QLatin1String("site")).toString().toStdU16String() != asSent(request.site))
        std::abort();
    const QJsonArray logged = CheckReply(loggable).value(QLatin1String("fields")).toArray();
    if (logged.size() != 2)
        std::abort();
    for (int i = 0; i < 2; ++i) {
        const QJsonObject field = returned.at(i).toObject();
        if (field.value(QLatin1String("value")).toString().toStdU16String() != asSent(value) ||
            field.value(QLatin1String("name")).toString().toStdU16String() !=
                asSent(fields[static_cast<std::size_t>(i)].name))
            std::abort();
        const QString shown = logged.at(i).toObject().value(QLatin1String("value")).toString();
        if (shown != QStringLiteral("(%1 characters)").arg(value.size()))
            std::abort();
    }
}

bool IsWebAddress(const std::u16string& address)
{
    const QString text = QString::fromStdU16String(address);
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// A save read within every bound, and the list the host would store made of whole triples of the form's texts.
void CheckSave(const browserhost::Request& request)
{
    namespace limits = browserhost::limits;
    if (request.address.size() > limits::kAddress || !IsWebAddress(request.address) ||
        request.top.size() > limits::kAddress || (!request.top.empty() && !IsWebAddress(request.top)) ||
        request.form.inputs.size() > limits::kInputs || request.form.submitLabel.size() > limits::kName ||
        (request.form.submitName && request.form.submitName->size() > limits::kName))
        std::abort();
    std::vector<std::u16string> texts;
    for (const SubmittedInput& input : request.form.inputs) {
        if (input.type.size() > limits::kInputType || input.name.size() > limits::kName ||
            input.id.size() > limits::kName || input.value.size() > limits::kValue)
            std::abort();
        for (const char16_t c : input.type) {
            if (c >= u'A' && c <= u'Z')
                std::abort();
        }
        texts.insert(texts.end(), {input.type, input.name, input.id, input.value});
    }
    if (request.form.submitName)
        texts.insert(texts.end(), {*request.form.submitName, request.form.submitLabel});
    texts.insert(texts.end(), {u"text", u"password", u"submit"});
    SubmittedLogin login = BuildSubmittedLogin(request.form);
    if (login.fields.size() % 3 != 0 || login.hasPassword == login.password.empty())
        std::abort();
    for (const std::u16string& item : login.fields) {
        if (std::find(texts.begin(), texts.end(), item) == texts.end())
            std::abort();
    }
    // The login against a site stored from itself at the page's address: never a question for the same values.
    if (login.hasPassword) {
        const SaveDecision decision = DecideSave(login, request.address, {{u"Site", request.address, login.fields}});
        if (decision.kind == SaveDecision::Kind::NoLogin)
            std::abort();
    }
    CheckReply(browserhost::SavedReply(request.window, browserhost::save::kSaved, request.address));
}

// A refused save says why without any value the message carried.
void CheckRefusedSave(const std::string& frame, const std::string& reply)
{
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(frame)).object();
    if (object.value(QLatin1String("type")).toString() != QLatin1String("save"))
        return;
    const QString shown = QString::fromStdString(reply);
    for (const QJsonValue input : object.value(QLatin1String("inputs")).toArray()) {
        const QString value = input.toObject().value(QLatin1String("value")).toString();
        if (value.size() >= 8 && shown.contains(value))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::size_t offset = 0;
    std::size_t piece = 0;
    browserhost::FrameReader reader([&](char* buffer, std::size_t wanted) -> long {
        const std::size_t count = std::min({wanted, size - offset, piece++ % 7 + 1});
        std::memcpy(buffer, data + offset, count);
        offset += count;
        return static_cast<long>(count);
    });
    for (;;) {
        const std::size_t start = offset;
        std::string frame;
        const auto result = reader.Next(frame);
        if (result == browserhost::FrameReader::Result::End) {
            if (offset != size || start != size)
                std::abort();
            break;
        }
        if (result == browserhost::FrameReader::Result::ShortRead) {
            if (offset != size)
                std::abort();
            break;
        }
        std::uint32_t announced = 0;
        std::memcpy(&announced, data + start, sizeof announced);
        if (result == browserhost::FrameReader::Result::TooLong) {
            if (announced <= browserhost::FrameReader::kMaxFrame || reader.LastLength() != announced ||
                offset - start != 4 + static_cast<std::size_t>(announced))
                std::abort();
            continue;
        }
        if (frame.size() != announced || frame.size() > browserhost::FrameReader::kMaxFrame ||
            std::memcmp(frame.data(), data + start + 4, frame.size()) != 0)
            std::abort();
        const browserhost::ParsedMessage parsed = browserhost::ParseMessage(frame);
        if (parsed.request.has_value() == !parsed.error.empty())
            std::abort();
        const std::string reply = parsed.request ? browserhost::ReplyFor(*parsed.request)
                                                 : browserhost::ErrorReply(parsed.error, parsed.detail, parsed.window);
        CheckReply(reply);
        if (parsed.request)
            CheckFillReplies(*parsed.request);
        if (parsed.request && parsed.request->type == browserhost::Request::Type::Save)
            CheckSave(*parsed.request);
        if (!parsed.request)
            CheckRefusedSave(frame, reply);
    }
    return 0;
}
