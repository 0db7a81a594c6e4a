#include "browserhost/VaultSites.h"

#include "core/Base64.h"
#include "core/DatabaseError.h"
#include "core/FieldList.h"
#include "core/ShortcutUrl.h"
#include "core/SiteAddress.h"
#include "core/VaultPaths.h"
#include "platform/FileSystem.h"
#include "platform/Secure.h"
#include "platform/Text.h"

namespace browserhost {

void VaultSites::Forget()
{
    table_.reset();
    sites_.clear();
    parsed_.clear();
    identity_.reset();
}

bool VaultSites::Load(std::string& whyNot)
{
    std::u16string path;
    if (!VaultPaths::GetDatabasePath(path)) {
        Forget();
        return true;
    }
    const auto identity = platform::FileIdentity(path);
    if (!identity) {
        Forget();
        return true;
    }
    try {
        if (table_ && identity == identity_ && table_->DataVersion() == dataVersion_)
            return true;
        Forget();
        table_.emplace();
        table_->Open();
        // Asked before the rows are read: a change committed while they are read shows at the next request.
        dataVersion_ = table_->DataVersion();
        // An empty shortcut root: the host reads the table and leaves the shortcut files to the other tools.
        table_->Load(std::u16string());
        std::u16string name;
        std::u16string url;
        for (int i = 0; table_->GetSite(i, name, url); ++i) {
            parsed_.push_back(ParseWebAddress(url));
            sites_.emplace_back(name, url);
        }
        identity_ = identity;
    } catch (const std::exception& problem) {
        Forget();
        whyNot = problem.what();
        return false;
    }
    return true;
}

std::optional<std::pair<std::u16string, std::u16string>>
VaultSites::FromShortcutAddress(const std::u16string& address) const
{
    for (const auto& site : sites_) {
        if (MakeShortcutUrl(site.second, site.first) == address)
            return site;
    }
    return std::nullopt;
}

std::vector<std::u16string> VaultSites::Matching(const std::u16string& pageAddress) const
{
    std::vector<std::u16string> names;
    for (const std::size_t index : RankParsedSiteMatches(parsed_, pageAddress))
        names.push_back(sites_[index].first);
    return names;
}

std::optional<std::u16string> VaultSites::AddressOf(const std::u16string& name) const
{
    for (const auto& site : sites_) {
        if (site.first == name)
            return site.second;
    }
    return std::nullopt;
}

bool VaultSites::Fields(const std::u16string& name, std::u16string& autoSend, std::vector<Field>& fields)
{
    if (!table_)
        return false;
    const int index = table_->IndexOf(name);
    if (index < 0)
        return false;
    std::u16string storedName;
    std::u16string url;
    std::u16string setting;
    std::u16string plainValue;
    ScopedWipe<std::u16string> wipeValue(plainValue);
    if (!table_->GetExportEntry(index, storedName, url, setting, plainValue))
        return false;
    std::string text = platform::ToAnsi(plainValue);
    ScopedWipe<std::string> wipeText(text);
    SecureArray<SiteTable::kValueBufferSize> bytes;
    std::size_t length = 0;
    if (!Base64Decode(text, bytes.data(), bytes.size(), length))
        return false;
    auto list = DecodeFieldList(bytes.data(), length);
    if (!list)
        return false;
    ScopedWipe<FieldList> wipeList(*list);
    std::vector<Field> found;
    for (std::size_t i = 0; i + 2 < list->size(); i += 3)
        found.push_back({(*list)[i], (*list)[i + 1], (*list)[i + 2]});
    autoSend = setting;
    fields = std::move(found);
    return true;
}

} // namespace browserhost
