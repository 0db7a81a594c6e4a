#pragma once
// The stored sites as the host reads them for filling and saving: names and addresses from the plain columns of
// the vault, read afresh for every request (the other tools change them at any time); values decrypted only for
// the one site that is released (or the few that match a page being saved), and only while someone is logged on.
// A site the host stores gets its shortcut file as from any other tool.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browserhost/HostMessage.h"
#include "core/SiteTable.h"

namespace browserhost {

class VaultSites {
public:
    // Reads every site's name and address. A vault that does not exist yet holds no sites (and is not created
    // here); false, with the reason, when it cannot be read.
    bool Load(std::string& whyNot);

    // The site a shortcut's address names: the stored address followed by "?" and the name's checksum.
    // nullopt when no stored site gives exactly that address.
    std::optional<std::pair<std::u16string, std::u16string>> FromShortcutAddress(const std::u16string& address) const;

    // The names of the sites that match the page, best first.
    std::vector<std::u16string> Matching(const std::u16string& pageAddress) const;

    // The stored address of a site; nullopt when there is no site of that name.
    std::optional<std::u16string> AddressOf(const std::u16string& name) const;

    // The site's automatic-submit setting and its field triples, decrypted. false when the value cannot be
    // decrypted (nobody logged on, another key, a damaged value); nothing is written then.
    bool Fields(const std::u16string& name, std::u16string& autoSend, std::vector<Field>& fields);
    // The same as the stored list; nullopt when it cannot be decrypted. The caller wipes it.
    std::optional<FieldList> FieldsOf(const std::u16string& name, std::u16string& autoSend);

    // Stores a new site under `name`, or, when a site of that name exists, under the first free "name (2)",
    // "name (3)"...: nothing is overwritten. The name it was stored under; nullopt when it could not be stored
    // (nobody logged on, a list too long for the value buffers, the vault).
    std::optional<std::u16string> Insert(const std::u16string& name, const std::u16string& address,
                                         const FieldList& fields);
    // Gives a stored site a new password (its user name stays); false when it could not be changed.
    bool UpdatePassword(const std::u16string& name, const std::u16string& userName, const std::u16string& password);

    std::size_t Count() const { return sites_.size(); }

private:
    std::optional<SiteTable> table_;
    std::vector<std::pair<std::u16string, std::u16string>> sites_; // name, address; in the table's name order
};

} // namespace browserhost
