#include "toolbarbutton/ShortcutFile.h"

#include <mutex>

#include "core/Favorite.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace quickpick {

using platform::EndsWithNoCase;
using platform::StartsWithNoCase;

std::u16string ShortcutAddressFromBytes(std::string_view bytes, bool whole)
{
    const auto firstEnd = bytes.find('\n');
    if (firstEnd == std::string_view::npos)
        return {};
    std::string_view line = bytes.substr(firstEnd + 1);
    if (line.empty())
        return {}; // the file ends before its second line
    const auto secondEnd = line.find('\n');
    if (secondEnd != std::string_view::npos) {
        line = line.substr(0, secondEnd);
        // The file is read as text: CR LF ends a line like LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
    } else if (!whole) {
        return {}; // longer than the limit: no address rather than a cut-off one
    }
    if (line.find('\0') != std::string_view::npos)
        return {};
    std::u16string address = platform::FromAnsi(line);
    // Bytes that are no text would be dropped by the conversion and join the pieces around them.
    if (platform::ToAnsi(address) != line)
        return {};
    static constexpr std::u16string_view kPrefix = u"URL=";
    if (address.compare(0, kPrefix.size(), kPrefix) == 0)
        address.erase(0, kPrefix.size());
    return address;
}

std::u16string ReadShortcutAddress(const std::u16string& path)
{
    const auto bytes = platform::ReadFileStart(path, kShortcutReadLimit);
    if (!bytes)
        return {};
    return ShortcutAddressFromBytes(*bytes, bytes->size() < kShortcutReadLimit);
}

std::vector<SiteLink> ReadSiteLinks()
{
    std::vector<SiteLink> links;
    const auto favorites = platform::FavoritesFolder();
    if (!favorites)
        return links;
    const std::u16string folder = platform::JoinPath(*favorites, std::u16string(ShortcutFolderName));
    const auto names = platform::ListFolderEntries(folder);
    if (!names)
        return links;
    for (const auto& name : *names) {
        if (name.empty() || name[0] == u'.')
            continue;
        // A path the file system refuses (too long, say) gives an empty address.
        links.push_back({name, ReadShortcutAddress(platform::JoinPath(folder, name))});
    }
    return links;
}

std::shared_ptr<const std::vector<SiteLink>> SharedSiteLinks()
{
    static std::mutex mutex;
    static std::weak_ptr<const std::vector<SiteLink>> last;
    static std::string lastStamp;
    const auto favorites = platform::FavoritesFolder();
    const auto stamp = favorites ? platform::SettledFolderStamp(platform::JoinPath(*favorites, u"Orvanta"))
                                 : std::optional<std::string>();
    std::lock_guard<std::mutex> lock(mutex);
    if (stamp && *stamp == lastStamp)
        if (auto shared = last.lock())
            return shared;
    auto links = std::make_shared<const std::vector<SiteLink>>(ReadSiteLinks());
    last = links;
    lastStamp = stamp.value_or(std::string());
    return links;
}

std::u16string MenuItemText(const std::u16string& name)
{
    if (EndsWithNoCase(name, ShortcutExtension) || EndsWithNoCase(name, u".lnk"))
        return name.substr(0, name.size() - 4);
    return name;
}

bool IsOpenableAddress(std::u16string_view address)
{
    return StartsWithNoCase(address, u"http:") || StartsWithNoCase(address, u"https:") ||
           StartsWithNoCase(address, u"ftp:");
}

} // namespace quickpick
