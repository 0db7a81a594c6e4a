/*
 * Reads every stored site's name and address into an in-memory list on Load and keeps the opened
 * table for the calls that need values. Lookups by shortcut address, by page and by name run over
 * that list only. FieldsOf, Fields, Insert and UpdatePassword go through the table, and give
 * nullopt or false when Load left none. Load must come first, and each call to it drops what the
 * one before it read.
 */
#include "browserhost/VaultSites.h"

#include "core/Base64.h"
#include "core/DatabaseError.h"
#include "core/Favorite.h"
#include "core/FieldList.h"
#include "core/ShortcutUrl.h"
#include "core/SiteAddress.h"
#include "core/SubmittedLogin.h"
#include "core/VaultPaths.h"
#include "platform/FileSystem.h"
#include "platform/Secure.h"
#include "platform/Text.h"

namespace browserhost {

bool VaultSites::Load(std::string& whyNot)
{
    // Cleared first, so a missing vault or a failed read leaves no sites or table from an earlier
    // Load.
    sites_.clear();
    table_.reset();
    std::u16string path;
    // A vault with no file is not an error: true with an empty list and no table, so the value
    // calls later fail.
    if (!VaultPaths::GetDatabasePath(path) || platform::KindOf(path) == platform::PathKind::Missing)
        return true;
    try {
        table_.emplace();
        table_->Open();
        // The shortcut files are left as they are; only a site the host stores writes its own.
        table_->LoadForReading(FavoritesRoot());
        std::u16string name;
        std::u16string url;
        // GetSite is asked with rising indexes until it returns false, so sites_ keeps the table's
        // order.
        for (int i = 0; table_->GetSite(i, name, url); ++i)
            sites_.emplace_back(name, url);
    } catch (const std::exception& problem) {
        // After any exception both are dropped, so a half-read table is never used later.
        table_.reset();
        sites_.clear();
        whyNot = problem.what();
        return false;
    }
    return true;
}

std::optional<std::pair<std::u16string, std::u16string>>
VaultSites::FromShortcutAddress(const std::u16string& address) const
{
    for (const auto& site : sites_) {
        // The whole shortcut URL is rebuilt from the address and the name and compared; the first
        // equal one in table order wins.
        if (MakeShortcutUrl(site.second, site.first) == address)
            return site;
    }
    return std::nullopt;
}

std::vector<std::u16string> VaultSites::Matching(const std::u16string& pageAddress) const
{
    std::vector<std::u16string> addresses;
    addresses.reserve(sites_.size());
    for (const auto& site : sites_)
        addresses.push_back(site.second);
    std::vector<std::u16string> names;
    // The indexes RankSiteMatches gives point into `addresses`, which was built in the same order
    // as sites_, so they index sites_ directly.
    for (const std::size_t index : RankSiteMatches(addresses, pageAddress))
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

std::optional<FieldList> VaultSites::FieldsOf(const std::u16string& name, std::u16string& autoSend)
{
    if (!table_)
        return std::nullopt;
    // The index comes from the table, not sites_; a negative one means no such name.
    const int index = table_->IndexOf(name);
    if (index < 0)
        return std::nullopt;
    std::u16string storedName;
    std::u16string url;
    std::u16string setting;
    std::u16string plainValue;
    ScopedWipe<std::u16string> wipeValue(plainValue);
    if (!table_->GetExportEntry(index, storedName, url, setting, plainValue))
        return std::nullopt;
    // The stored plain value is converted to a narrow string and Base64-decoded into a fixed
    // buffer of kValueBufferSize bytes; a failed decode gives nullopt.
    std::string text = platform::ToAnsi(plainValue);
    ScopedWipe<std::string> wipeText(text);
    SecureArray<SiteTable::kValueBufferSize> bytes;
    std::size_t length = 0;
    if (!Base64Decode(text, bytes.data(), bytes.size(), length))
        return std::nullopt;
    auto list = DecodeFieldList(bytes.data(), length);
    // autoSend is written only when the list decodes, so on failure the caller's string is left as
    // it was.
    if (list)
        autoSend = setting;
    return list;
}

bool VaultSites::Fields(const std::u16string& name, std::u16string& autoSend, std::vector<Field>& fields)
{
    auto list = FieldsOf(name, autoSend);
    if (!list)
        return false;
    ScopedWipe<FieldList> wipeList(*list);
    std::vector<Field> found;
    // Entries are grouped in threes and a trailing one or two are dropped: with 7 entries, i takes
    // 0 and 3 (3+2 < 7), then stops at 6 (8 is not < 7).
    for (std::size_t i = 0; i + 2 < list->size(); i += 3)
        found.push_back({(*list)[i], (*list)[i + 1], (*list)[i + 2]});
    // The output is replaced only once all the triples are built.
    fields = std::move(found);
    return true;
}

std::optional<std::u16string> VaultSites::Insert(const std::u16string& name, const std::u16string& address,
                                                 const FieldList& fields)
{
    if (!table_)
        return std::nullopt;
    // nullopt when the fields cannot be turned into one stored value.
    auto value = SiteTable::PlainValueOf(fields);
    if (!value)
        return std::nullopt;
    ScopedWipe<std::u16string> wipeValue(*value);
    // Far more tries than names anyone keeps for one site; a name taken meanwhile by another tool counts too.
    constexpr int kMostTries = 1000;
    // For the name "Mail" the candidates are "Mail", then "Mail (2)", "Mail (3)" and so on up to
    // "Mail (1000)".
    for (int number = 1; number <= kMostTries; ++number) {
        const std::u16string candidate =
            number == 1 ? name : name + u" (" + platform::FromAnsi(std::to_string(number)) + u")";
        // Names already in the table are skipped; InsertEntry also reports through `held` a name
        // that turned out to be taken, and then the next number is tried.
        if (table_->Contains(candidate))
            continue;
        bool held = false;
        // A failed insert ends the search at once; new sites are stored with the automatic-submit
        // setting "0".
        if (!table_->InsertEntry(candidate, address, u"0", *value, &held))
            return std::nullopt;
        if (!held)
            return candidate;
    }
    // All 1000 candidates were taken.
    return std::nullopt;
}

bool VaultSites::UpdatePassword(const std::u16string& name, const std::u16string& userName,
                                const std::u16string& password)
{
    // Short-circuits, so UpdateCredentials is not called without a table or for a name the table
    // lacks.
    if (!table_ || table_->IndexOf(name) < 0 || !table_->UpdateCredentials(name, userName, password))
        return false;
    // The change touches only the first fields of a list: a password stored further on is not reached, and that
    // must not pass for a change. Read back from the vault as it is now.
    SiteTable fresh;
    // A separate table is opened and loaded, so the check sees what the vault now holds, not
    // table_'s state; true only when the password read back equals the one asked for.
    fresh.Open();
    fresh.LoadForReading(FavoritesRoot());
    const int index = fresh.IndexOf(name);
    std::u16string storedName, storedUser, storedPassword;
    ScopedWipe<std::u16string> wipeUser(storedUser);
    ScopedWipe<std::u16string> wipePassword(storedPassword);
    return index >= 0 && fresh.GetCredentials(index, storedName, storedUser, storedPassword) &&
           storedPassword == password;
}

} // namespace browserhost
