#include "agent/WardenLinks.h"

#include <optional>

#include "platform/Registry.h"

namespace WardenLinks {

namespace {

std::optional<std::u16string> ReadText(const std::u16string& valueName)
{
    const auto value = platform::RegQueryValue(platform::Hive::CurrentUser, kKey, valueName);
    return value ? value->Text() : std::nullopt;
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
