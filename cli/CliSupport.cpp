/*
 * Helpers shared by the commands: errors printed with the "orvanta:" prefix and escaped text,
 * conversion between UTF-16 and the narrow strings, the logon check, reading a secret, the vault
 * and favorites paths, loading the table and finding a site from a query. Fail prints and returns
 * its code, so a caller can write `return Fail(...)`.
 */
#include "cli/CliSupport.h"

#include <iostream>

#include "core/SessionKeyMapping.h"
#include "core/SiteSearch.h"
#include "core/SiteTable.h"
#include "core/StorableText.h"
#include "core/VaultPaths.h"
#include "platform/Folders.h"
#include "platform/Terminal.h"
#include "platform/Text.h"

namespace cli {

int Fail(int code, const std::string& message)
{
    std::cerr << "orvanta: " << Shown(message) << '\n';
    return code;
}

std::string Shown(const std::u16string& text)
{
    return Shown(Out(text));
}

std::string Shown(const std::string& utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        // C1 controls are two bytes in UTF-8: C2 80 to C2 9F.
        if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // The second byte is consumed here, so the loop goes on after the pair.
            const auto code = static_cast<unsigned char>(utf8[++i]);
            shown += "\\u00";
            shown += kHex[code >> 4];
            shown += kHex[code & 0xF];
            continue;
        }
        // Bytes 80 to 9F are continuation bytes of other characters here (U+2615 is E2 98 95), never controls.
        if (byte >= 0x20 && byte != 0x7F) {
            shown += static_cast<char>(byte);
            continue;
        }
        switch (byte) {
        case '\r':
            shown += "\\r";
            break;
        case '\n':
            shown += "\\n";
            break;
        case '\t':
            shown += "\\t";
            break;
        default:
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        }
    }
    return shown;
}

bool IsStorableText(const std::u16string& text)
{
    return ::IsStorableText(std::u16string_view(text));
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
    // Checks that the agent holds the mapping before checking the logon, so each case gets its own
    // message.
    if (!SessionKeyMapping::IsHeld())
        return Fail(kUserError, "the tray agent is not running: start Warden, then log on");
    if (!SessionKeyMapping::IsLoggedOn())
        return Fail(kUserError, "not logged on: run 'orvanta logon' first");
    return 0;
}

bool ReadSecret(const std::string& prompt, bool fromStdin, std::u16string& secret)
{
    // Without --password-stdin a terminal is required; with it, no prompt is passed.
    if (!fromStdin && !platform::StdinIsTerminal()) {
        Fail(kUserError, "no terminal to read from: pass --password-stdin to read standard input");
        return false;
    }
    switch (platform::ReadSecretLine(fromStdin ? std::string() : prompt, secret)) {
    case platform::SecretLine::Read:
        return true;
    case platform::SecretLine::TooLong:
        Fail(kUserError, "the line on standard input is too long: at most " + std::to_string(platform::kMaxSecretLine) +
                             " bytes are read");
        return false;
    case platform::SecretLine::Nothing:
        break;
    }
    Fail(kUserError, "nothing to read on standard input");
    return false;
}

std::u16string VaultPath()
{
    std::u16string path;
    // Empty when the path cannot be found.
    if (!VaultPaths::GetDatabasePath(path))
        path.clear();
    return path;
}

std::u16string FavoritesRoot()
{
    const auto folder = platform::FavoritesFolder();
    // The folder ends with a path separator, or is empty when there is no favorites folder.
    return folder ? *folder + platform::kPathSeparator : std::u16string();
}

void LoadTable(SiteTable& table)
{
    table.Open();
    // The commands read the table, or change one site and its own shortcut: none rewrites the whole mirror.
    table.LoadForReading(FavoritesRoot());
}

std::string Seconds(std::uint32_t seconds)
{
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

int ResolveSite(const SiteTable& table, const std::string& query, int& index)
{
    // Every site's name and address is copied out of the table for FindSite.
    std::vector<SiteRef> sites(table.Count());
    for (std::size_t i = 0; i < sites.size(); ++i)
        table.GetSite(static_cast<int>(i), sites[i].name, sites[i].url);
    const SiteLookup found = FindSite(sites, In(query));
    switch (found.result) {
    case SiteLookup::Result::Exact:
    case SiteLookup::Result::Unique:
        // An exact or unique match gives its first index, and the function returns 0.
        index = static_cast<int>(found.matches.front());
        return 0;
    case SiteLookup::Result::Several: {
        // One line, as every error: the first names, quoted.
        constexpr std::size_t kListed = 10;
        std::string names;
        for (std::size_t i = 0; i < found.matches.size() && i < kListed; ++i)
            names += (i ? ", '" : "'") + Out(sites[found.matches[i]].name) + "'";
        // With 13 matches, ten names are listed, followed by " and 3 more".
        if (found.matches.size() > kListed)
            names += " and " + std::to_string(found.matches.size() - kListed) + " more";
        return Fail(kUserError, "'" + query + "' matches " + std::to_string(found.matches.size()) + " sites: " + names +
                                    "; give the full name of one");
    }
    case SiteLookup::Result::None:
        break;
    }
    // No match at all.
    return Fail(kUserError, "no site named '" + query + "'");
}

} // namespace cli
