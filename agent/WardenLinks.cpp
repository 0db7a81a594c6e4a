#include "agent/WardenLinks.h"

#include <optional>

#include "platform/Registry.h"

namespace WardenLinks {

namespace {

// The text of a REG_SZ or REG_EXPAND_SZ value up to its first zero; nothing for other types or odd lengths.
std::optional<std::u16string> ReadText(const std::u16string& valueName)
{
    const auto value = platform::RegQueryValue(platform::Hive::CurrentUser, kKey, valueName);
    if (!value || (value->type != platform::REG_SZ && value->type != platform::REG_EXPAND_SZ) ||
        value->data.size() % 2 != 0)
        return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

std::u16string ReadOr(const std::u16string& valueName, const char16_t* fallback)
{
    const auto text = ReadText(valueName);
    return text && !text->empty() ? *text : std::u16string(fallback);
}

} // namespace

std::u16string Homepage()
{
    return ReadOr(u"Homepage", kDefaultHomepage);
}

std::u16string SupportMail()
{
    return ReadOr(u"SupportMail", kDefaultSupportMail);
}

std::u16string SupportMailAddress()
{
    return u"mailto:" + SupportMail();
}

} // namespace WardenLinks
