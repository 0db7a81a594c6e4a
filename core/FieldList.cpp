/*
 * Converts a FieldList to and from its length-prefixed byte form and wipes lists that hold
 * secrets. Encoding converts every item with platform::ToAnsi and checks all limits before writing
 * a byte, so a failed call leaves the buffer untouched; decoding wipes whatever it had built
 * before giving up.
 */
#include "core/FieldList.h"

#include <algorithm>
#include <cstring>

#include "platform/Secure.h"
#include "platform/Text.h"

bool EncodeFieldList(const FieldList& list, std::uint8_t* buffer, std::size_t capacity, std::size_t& length)
{
    if (list.empty())
        return false;
    std::vector<std::string> items;
    items.reserve(list.size());
    // The converted copies are wiped on every return, including the early failures.
    ScopedWipe wipe(items);

    std::size_t total = 0;
    for (const auto& item : list) {
        items.push_back(platform::ToAnsi(item));
        if (items.back().size() > kMaxFieldItemBytes)
            return false;
        total += items.back().size() + 2;
        // Two items of 3 and 5 bytes need 5 + 7 = 12 bytes, so a capacity of 11 fails here before
        // anything is written.
        if (total > capacity)
            return false;
    }
    std::size_t offset = 0;
    for (const auto& item : items) {
        // A 259-byte item gets the length bytes 0x03, 0x01.
        buffer[offset] = static_cast<std::uint8_t>(item.size() & 0xFF);
        buffer[offset + 1] = static_cast<std::uint8_t>(item.size() >> 8);
        std::memcpy(buffer + offset + 2, item.data(), item.size());
        offset += item.size() + 2;
    }
    length = total;
    return true;
}

std::optional<FieldList> DecodeFieldList(const std::uint8_t* bytes, std::size_t length)
{
    FieldList list;
    std::size_t offset = 0;
    while (offset < length) {
        if (length - offset < 2) {
            WipeFieldList(list);
            return std::nullopt;
        }
        const std::size_t n = bytes[offset] | (std::size_t{bytes[offset + 1]} << 8);
        offset += 2;
        if (n > kMaxFieldItemBytes || n > length - offset) {
            WipeFieldList(list);
            return std::nullopt;
        }
        const auto* begin = reinterpret_cast<const char*>(bytes + offset);
        // An item with no zero byte is taken whole.
        const auto* end = std::find(begin, begin + n, '\0');
        list.push_back(platform::FromAnsi(std::string_view(begin, static_cast<std::size_t>(end - begin))));
        offset += n;
    }
    return list;
}

void WipeFieldList(FieldList& list)
{
    SecureWipe(list);
}
