// Any bytes as the stream a browser writes to quickpick-host: the frame reader, fed in small uneven pieces,
// gives frames no longer than the limit and exactly as announced, ends cleanly or reports the cut, and the
// message parser turns every frame into a request or an error whose reply is a JSON object.
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "browserhost/FrameReader.h"
#include "browserhost/HostMessage.h"

namespace {

void CheckReply(const std::string& reply)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(reply));
    if (!document.isObject() || !document.object().value(QLatin1String("type")).isString())
        std::abort();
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
        CheckReply(parsed.request ? browserhost::ReplyFor(*parsed.request)
                                  : browserhost::ErrorReply(parsed.error, parsed.detail, parsed.window));
    }
    return 0;
}
