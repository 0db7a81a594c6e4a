#include "cli/CliSupport.h"

#include <iostream>

#include "core/SessionKeyMapping.h"
#include "core/SiteSearch.h"
#include "core/SiteTable.h"
#include "core/VaultPaths.h"
#include "platform/Folders.h"
#include "platform/Terminal.h"
#include "platform/Text.h"

namespace cli {

int Fail(int code, const std::string& message)
{
    std::cerr << "orvanta: " << message << '\n';
    return code;
}

std::string Out(const std::u16string& text)
{
    return platform::ToAnsi(text);
}

std::u16string In(const std::string& text)
{
    return platform::FromAnsi(text);
}

int CheckLoggedOn()
{
    if (!SessionKeyMapping::IsHeld())
        return Fail(kUserError, "the tray agent is not running: start Warden, then log on");
    if (!SessionKeyMapping::IsLoggedOn())
        return Fail(kUserError, "not logged on: run 'orvanta logon' first");
    return 0;
}

bool ReadSecret(const std::string& prompt, bool fromStdin, std::u16string& secret)
{
    if (!fromStdin && !platform::StdinIsTerminal()) {
        Fail(kUserError, "no terminal to read from: pass --password-stdin to read standard input");
        return false;
    }
    if (!platform::ReadSecretLine(fromStdin ? std::string() : prompt, secret)) {
        Fail(kUserError, "nothing to read on standard input");
        return false;
    }
    return true;
}

std::u16string VaultPath()
{
    std::u16string path;
    if (!VaultPaths::GetDatabasePath(path))
        path.clear();
    return path;
}

std::u16string FavoritesRoot()
{
    const auto folder = platform::FavoritesFolder();
    return folder ? *folder + platform::kPathSeparator : std::u16string();
}

void LoadTable(SiteTable& table)
{
    table.Open();
    table.Load(FavoritesRoot());
}

std::string Seconds(std::uint32_t seconds)
{
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

int ResolveSite(const SiteTable& table, const std::string& query, int& index)
{
    std::vector<SiteRef> sites(table.Count());
    for (std::size_t i = 0; i < sites.size(); ++i)
        table.GetSite(static_cast<int>(i), sites[i].name, sites[i].url);
    const SiteLookup found = FindSite(sites, In(query));
    switch (found.result) {
    case SiteLookup::Result::Exact:
    case SiteLookup::Result::Unique:
        index = static_cast<int>(found.matches.front());
        return 0;
    case SiteLookup::Result::Several:
    {
        // One line, as every error: the first names, quoted.
        constexpr std::size_t kListed = 10;
        std::string names;
        for (std::size_t i = 0; i < found.matches.size() && i < kListed; ++i)
            names += (i ? ", '" : "'") + Out(sites[found.matches[i]].name) + "'";
        if (found.matches.size() > kListed)
            names += " and " + std::to_string(found.matches.size() - kListed) + " more";
        return Fail(kUserError, "'" + query + "' matches " + std::to_string(found.matches.size()) + " sites: " +
                                    names + "; give the full name of one");
    }
    case SiteLookup::Result::None:
        break;
    }
    return Fail(kUserError, "no site named '" + query + "'");
}

} // namespace cli
