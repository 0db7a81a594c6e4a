/*
 * Keeps the never-save origins as sub-keys under a fixed current-user registry key. Each of
 * Contains, Add and Remove first checks that the name is an origin in normal form, and Origins
 * drops listed names that fail the same check. So all of them touch only names the list itself
 * could have written. OriginOf parses an address and gives its normal origin.
 */
#include "core/NeverSaveList.h"

#include "core/SiteAddress.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace NeverSaveList {
namespace {

constexpr std::u16string_view kKey = u"Software\\Orvanta\\NeverSave";

std::u16string KeyOf(const std::string& origin)
{
    // The origin becomes one path element after conversion from ANSI to UTF-16.
    return std::u16string(kKey) + u"\\" + platform::FromAnsi(origin);
}

// Only a name the list could have written: a key path element from elsewhere ("a\b", "") is no origin.
bool IsOrigin(const std::string& origin)
{
    const auto parsed = OriginOf(platform::FromAnsi(origin));
    return parsed && *parsed == origin;
}

} // namespace

std::optional<std::string> OriginOf(std::u16string_view address)
{
    const auto parsed = ParseWebAddress(address);
    if (!parsed)
        return std::nullopt;
    return parsed->Origin();
}

std::vector<std::string> Origins()
{
    std::vector<std::string> origins;
    const auto keys = platform::RegEnumKeys(platform::Hive::CurrentUser, std::u16string(kKey));
    // A missing or unreadable key yields an empty list.
    if (!keys)
        return origins;
    for (const auto& key : *keys) {
        std::string origin = platform::ToAnsi(key);
        if (IsOrigin(origin))
            origins.push_back(std::move(origin));
    }
    return origins;
}

bool Contains(const std::string& origin)
{
    return IsOrigin(origin) && platform::RegKeyExists(platform::Hive::CurrentUser, KeyOf(origin));
}

bool Add(const std::string& origin)
{
    return IsOrigin(origin) && platform::RegCreateKey(platform::Hive::CurrentUser, KeyOf(origin));
}

Removal Remove(const std::string& origin)
{
    // Checking first tells an unlisted origin apart from a delete that failed.
    if (!Contains(origin))
        return Removal::NotListed;
    return platform::RegDeleteKey(platform::Hive::CurrentUser, KeyOf(origin)) ? Removal::Removed : Removal::Failed;
}

} // namespace NeverSaveList
