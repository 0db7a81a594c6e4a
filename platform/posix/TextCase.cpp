#include <locale.h>
#include <wctype.h>

#include <boost/locale/encoding_utf.hpp>

#include "platform/TextCase.h"

namespace platform {
namespace {

// C.UTF-8 is built into the C library: its character tables cover all of Unicode, unlike the "C" locale a
// process started without LANG runs in.
locale_t UnicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

std::u16string FoldCase(std::u16string_view text)
{
    std::u32string characters =
        boost::locale::conv::utf_to_utf<char32_t>(text.data(), text.data() + text.size(), boost::locale::conv::skip);
    if (const locale_t locale = UnicodeLocale())
        for (char32_t& c : characters)
            c = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
    else
        for (char32_t& c : characters)
            if (c >= U'A' && c <= U'Z')
                c += U'a' - U'A';
    return boost::locale::conv::utf_to_utf<char16_t>(characters, boost::locale::conv::skip);
}

} // namespace platform
