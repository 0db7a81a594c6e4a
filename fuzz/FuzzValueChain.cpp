// The input is read twice: as the Base64 text of a stored value (decoded into the chain's 2048-byte buffer,
// then read as a field list) and directly as a serialised field list. A list that decodes must encode again and
// decode to itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/Base64.h"
#include "core/FieldList.h"

namespace {

constexpr std::size_t kBufferSize = 2048;

void CheckList(const std::uint8_t* bytes, std::size_t length)
{
    std::optional<FieldList> list = DecodeFieldList(bytes, length);
    if (!list || list->empty())
        return;
    // Items only lose bytes on the way in (cut at a zero, invalid UTF-8 dropped), so they fit again.
    std::array<std::uint8_t, kBufferSize> encoded{};
    std::size_t encodedLength = 0;
    if (!EncodeFieldList(*list, encoded.data(), encoded.size(), encodedLength)) {
        if (length <= kBufferSize)
            std::abort();
        return;
    }
    if (encodedLength > length || DecodeFieldList(encoded.data(), encodedLength) != list)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<std::uint8_t, kBufferSize> decoded{};
    std::size_t decodedLength = 0;
    if (Base64Decode(text, decoded.data(), decoded.size(), decodedLength)) {
        if (decodedLength > decoded.size())
            std::abort();
        CheckList(decoded.data(), decodedLength);
    }
    CheckList(data, size);
    return 0;
}
