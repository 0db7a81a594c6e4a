#include "platform/Text.h"

#include <boost/locale/encoding_utf.hpp>

namespace platform {

using boost::locale::conv::skip;
using boost::locale::conv::utf_to_utf;

std::string ToAnsi(std::u16string_view text)
{
    return utf_to_utf<char>(text.data(), text.data() + text.size(), skip);
}

std::u16string FromAnsi(std::string_view bytes)
{
    return utf_to_utf<char16_t>(bytes.data(), bytes.data() + bytes.size(), skip);
}

} // namespace platform
