// Any bytes as the start of a shortcut file: the reader gives the whole second line (less "URL=") or nothing,
// both when the bytes are the whole file and when reading stopped at the limit. An address never holds a line
// end or a NUL, and is always text the file held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Text.h"
#include "toolbarbutton/ShortcutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool whole : {true, false}) {
        const std::u16string address = quickpick::ShortcutAddressFromBytes(bytes, whole);
        if (address.empty())
            continue;
        if (address.find(u'\n') != std::u16string::npos || address.find(u'\0') != std::u16string::npos)
            std::abort();
        const std::string text = platform::ToAnsi(address);
        if (bytes.find(text) == std::string_view::npos)
            std::abort();
        // A cut-off read never yields the unended last line.
        if (!whole && bytes.find('\n', bytes.find('\n') + 1) == std::string_view::npos)
            std::abort();
    }
    return 0;
}
