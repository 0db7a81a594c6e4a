#pragma once
// The origins whose logins the user chose never to save ("Never for this site"): one sub-key per origin under
// HKEY_CURRENT_USER\Software\Orvanta\NeverSave, named as WebAddress::Origin() writes it
// ("https://host:443", lower case, the port always written). No value is kept: the key is the entry.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NeverSaveList {

// The origin of an http or https address, as the list names it; nullopt for anything else. A bare origin
// ("https://Example.com") gives its normal form ("https://example.com:443").
std::optional<std::string> OriginOf(std::u16string_view address);

// Every listed origin.
std::vector<std::string> Origins();
bool Contains(const std::string& origin);
// false when the registry cannot be written.
[[nodiscard]] bool Add(const std::string& origin);

enum class Removal { Removed, NotListed, Failed };
Removal Remove(const std::string& origin);

} // namespace NeverSaveList
