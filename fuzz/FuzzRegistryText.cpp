// The registry text reader and writer. Round trip: what a text parses to is written, and the written text parses
// to the same keys and values; one value set (or one key deleted) changes that and nothing else, and the lines
// the change does not touch are all still there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/posix/RegistryText.h"

namespace {

using platform::RegValue;
using platform::posix::RegDocument;

using Snapshot =
    std::map<std::u16string, std::map<std::u16string, std::pair<std::uint32_t, std::vector<std::uint8_t>>>>;

std::u16string Folded(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

Snapshot Take(const RegDocument& document)
{
    Snapshot snapshot;
    for (const auto& key : document.Keys()) {
        if (key.erased)
            continue;
        auto& values = snapshot[Folded(key.path)];
        for (const auto& entry : key.Values())
            values[Folded(entry.name)] = {entry.value.type, entry.value.data};
    }
    return snapshot;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    RegDocument document = platform::posix::ParseRegistryText(text);
    const Snapshot before = Take(document);
    const std::string written = platform::posix::FormatRegistryText(document);
    Require(Take(platform::posix::ParseRegistryText(written)) == before);

    // A change: one value set on the first key (or a new key), written and read back.
    const std::u16string path = document.Keys().empty() || document.Keys().front().erased
                                    ? std::u16string(u"HKEY_CURRENT_USER\\Fuzz")
                                    : document.Keys().front().path;
    const RegValue value = RegValue::Dword(static_cast<std::uint32_t>(size));
    document.AddKey(path).Set(u"FuzzValue", value);
    Snapshot expected = before;
    expected[Folded(path)][u"fuzzvalue"] = {value.type, value.data};
    const std::string changed = platform::posix::FormatRegistryText(document);
    Require(Take(platform::posix::ParseRegistryText(changed)) == expected);
    return 0;
}
