/*
 * Parses http and https addresses into WebAddress, matches a stored address against a page and
 * ranks the matches. ParseWebAddress trims the text and reads the scheme, the authority, the host,
 * the port and the path. A bracketed IPv6 host is checked with inet_pton; any other host goes
 * through NormalHost, which uses libidn2 and a forbidden-character check. MatchSiteAddress checks
 * the scheme upgrade and the ports, then CoversHost, which compares a dot-bounded suffix and the
 * libpsl registrable domain, then PathPrefix. RankParsedSiteMatches stable-sorts the results. One
 * public suffix context is created on first use and shared by all later calls.
 */
#include "core/SiteAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <idn2.h>
#include <libpsl.h>
#include <memory>

#include "platform/Text.h"

namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiSpaceOrControl(char c)
{
    // This counts the space and every C0 control character, which is what gets trimmed from both
    // ends of an address.
    return static_cast<unsigned char>(c) <= 0x20;
}

// Characters that may not stand in a host name (as the URL standard forbids them), the dot and letters aside.
bool ForbiddenInHost(char c)
{
    static constexpr std::string_view kForbidden = " \t\n\r#%/:<>?@[\\]^|\"'`{}";
    // Control characters and DEL are refused as well. Because "%" is listed, a percent-encoded
    // host is refused.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || kForbidden.find(c) != std::string_view::npos;
}

bool IsIpv4(const std::string& host)
{
    in_addr address{};
    // inet_pton accepts only the full dotted-quad form, so "127.1" is treated as a name and not as
    // an address.
    return ::inet_pton(AF_INET, host.c_str(), &address) == 1;
}

bool IsIpAddress(const std::string& host)
{
    // A leading bracket marks an IPv6 host, because ParseWebAddress keeps the brackets.
    return (!host.empty() && host.front() == '[') || IsIpv4(host);
}

// The host in lower-case ASCII: non-ASCII names through IDNA 2008 (with the transitional rules as a fallback
// for names only they accept), as browsers show them in their addresses.
std::optional<std::string> NormalHost(std::string host)
{
    // Only one trailing dot is dropped: "example.com." becomes "example.com", while
    // "example.com.." and "." are refused.
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    if (host.empty() || host.back() == '.')
        return std::nullopt;
    const bool ascii =
        std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        char* converted = nullptr;
        // libidn2 allocates the converted name; it is copied into host before being freed.
        int result = ::idn2_to_ascii_8z(host.c_str(), &converted, IDN2_NONTRANSITIONAL);
        if (result != IDN2_OK)
            result = ::idn2_to_ascii_8z(host.c_str(), &converted, IDN2_TRANSITIONAL);
        if (result != IDN2_OK || !converted)
            return std::nullopt;
        host = converted;
        ::idn2_free(converted);
    }
    std::transform(host.begin(), host.end(), host.begin(), LowerAscii);
    // The check runs on the ASCII form, so a name that converts to something holding "/" or a
    // space is still refused.
    if (std::any_of(host.begin(), host.end(), ForbiddenInHost))
        return std::nullopt;
    return host;
}

std::optional<int> ParsePort(std::string_view text, int defaultPort)
{
    if (text.empty())
        return defaultPort;
    // At most five decimal digits are allowed: "+80" and "80a" fail, "00080" reads as 80, and
    // "99999" passes here but fails the 65535 limit.
    if (text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int port = std::atoi(std::string(text).c_str());
    return port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

const psl_ctx_t* PublicSuffixes()
{
    // The system's list when installed (it follows the package's updates), else the one built into libpsl.
    static const std::unique_ptr<psl_ctx_t, void (*)(psl_ctx_t*)> list(::psl_latest(nullptr), &::psl_free);
    // If psl_latest gave nothing, the list built into libpsl is used. The caller also handles the
    // case where even that is null.
    return list ? list.get() : ::psl_builtin();
}

std::optional<std::string> RegistrableDomain(const std::string& host)
{
    const psl_ctx_t* suffixes = PublicSuffixes();
    // libpsl answers null for a host that is itself a public suffix, such as "co.uk", and this
    // makes the host match only exactly.
    const char* domain = suffixes ? ::psl_registrable_domain(suffixes, host.c_str()) : nullptr;
    if (!domain)
        return std::nullopt;
    return std::string(domain);
}

bool CoversHost(const std::string& stored, const std::string& page)
{
    if (stored == page)
        return true;
    // IP addresses and single-label hosts such as "localhost" reach a match only through the
    // equality above.
    if (IsIpAddress(stored) || IsIpAddress(page) || stored.find('.') == std::string::npos)
        return false;
    // The page must end in "." plus the stored host. Stored "example.com" passes "app.example.com"
    // but not "myexample.com", where the character before the suffix is 'y'.
    if (page.size() <= stored.size() + 1 || page.compare(page.size() - stored.size(), stored.size(), stored) != 0 ||
        page[page.size() - stored.size() - 1] != '.')
        return false;
    // A stored public suffix has no registrable domain, so stored "co.uk" never covers
    // "other.co.uk".
    const auto storedDomain = RegistrableDomain(stored);
    return storedDomain && RegistrableDomain(page) == storedDomain;
}

std::size_t PathPrefix(const std::string& stored, const std::string& page)
{
    // Parsed paths are never empty, which keeps stored.back() valid.
    if (page.compare(0, stored.size(), stored) != 0)
        return 0;
    // On a segment boundary: "/login" starts "/login/two" but not "/login2".
    if (stored.back() == '/' || page.size() == stored.size() || page[stored.size()] == '/')
        return stored.size();
    return 0;
}

} // namespace

std::string WebAddress::Origin() const
{
    return (https ? "https://" : "http://") + host + ":" + std::to_string(port);
}

bool WebAddress::IsSecureContext() const
{
    if (https)
        return true;
    // The ".localhost" suffix needs at least one character before it.
    const bool localhost =
        host == "localhost" || (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0);
    return localhost || host == "[::1]" || (IsIpv4(host) && host.compare(0, 4, "127.") == 0);
}

std::optional<WebAddress> ParseWebAddress(std::u16string_view address)
{
    std::string text = platform::ToAnsi(address);
    while (!text.empty() && IsAsciiSpaceOrControl(text.back()))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && IsAsciiSpaceOrControl(text[start]))
        ++start;
    std::string_view rest(text);
    rest.remove_prefix(start);

    // The scheme is whatever comes before the first colon, lower-cased, so "HTTPS:" is accepted.
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string scheme(rest.substr(0, colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), LowerAscii);
    WebAddress web;
    if (scheme == "https")
        web.https = true;
    else if (scheme != "http")
        return std::nullopt;
    rest.remove_prefix(colon + 1);
    // Without "//", as in "http:example.com", no authority can be read, so the address is refused.
    if (rest.substr(0, 2) != "//")
        return std::nullopt;
    rest.remove_prefix(2);

    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    rest.remove_prefix(authorityEnd);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1); // user info is never part of the site
    std::string_view hostText = authority;
    std::string_view portText;
    // After "]" only ":port" or nothing may follow: "[::1]:8080" gives host "[::1]" and port
    // "8080".
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        hostText = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            return std::nullopt;
        portText = after.empty() ? after : after.substr(1);
        std::string lower(hostText);
        std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
        in6_addr ip{};
        if (::inet_pton(AF_INET6, lower.substr(1, lower.size() - 2).c_str(), &ip) != 1)
            return std::nullopt;
        web.host = lower;
    } else {
        // The last colon splits off the port, and "host:" leaves the port empty, which means the
        // default. NormalHost refuses any other colon as a forbidden character.
        if (const auto portColon = authority.rfind(':'); portColon != std::string_view::npos) {
            hostText = authority.substr(0, portColon);
            portText = authority.substr(portColon + 1);
        }
        auto host = NormalHost(std::string(hostText));
        if (!host)
            return std::nullopt;
        web.host = std::move(*host);
    }
    // An empty port means 443 for https and 80 for http. An explicit port 0 is refused.
    const auto port = ParsePort(portText, web.https ? kHttpsPort : kHttpPort);
    if (!port || *port == 0)
        return std::nullopt;
    web.port = *port;
    const std::size_t pathEnd = std::min(rest.find_first_of("?#"), rest.size());
    web.path = std::string(rest.substr(0, pathEnd));
    if (web.path.empty())
        web.path = "/";
    return web;
}

std::optional<SiteMatch> MatchSiteAddress(const WebAddress& stored, const WebAddress& page)
{
    // A stored https address never matches an http page, but a stored http address may match an
    // https page.
    if (stored.https && !page.https)
        return std::nullopt;
    const bool upgraded = !stored.https && page.https;
    const bool portsAgree =
        stored.port == page.port || (upgraded && stored.port == kHttpPort && page.port == kHttpsPort);
    if (!portsAgree || !CoversHost(stored.host, page.host))
        return std::nullopt;
    // A path prefix of 0 does not exclude a match; the path only affects the ranking.
    return SiteMatch{stored.host == page.host, PathPrefix(stored.path, page.path)};
}

std::vector<std::size_t> RankSiteMatches(const std::vector<std::u16string>& storedAddresses,
                                         std::u16string_view pageAddress)
{
    // Addresses that fail to parse stay in the list as nullopt, so each index still points at its
    // input.
    std::vector<std::optional<WebAddress>> parsed;
    parsed.reserve(storedAddresses.size());
    for (const auto& address : storedAddresses)
        parsed.push_back(ParseWebAddress(address));
    return RankParsedSiteMatches(parsed, pageAddress);
}

std::vector<std::size_t> RankParsedSiteMatches(const std::vector<std::optional<WebAddress>>& storedAddresses,
                                               std::u16string_view pageAddress)
{
    std::vector<std::size_t> ranked;
    const auto page = ParseWebAddress(pageAddress);
    if (!page)
        return ranked;
    std::vector<std::pair<std::size_t, SiteMatch>> matches;
    for (std::size_t i = 0; i < storedAddresses.size(); ++i) {
        const auto& stored = storedAddresses[i];
        if (!stored)
            continue;
        if (const auto match = MatchSiteAddress(*stored, *page))
            matches.emplace_back(i, *match);
    }
    std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
        if (a.second.sameHost != b.second.sameHost)
            return a.second.sameHost;
        return a.second.pathPrefix > b.second.pathPrefix;
    });
    for (const auto& match : matches)
        ranked.push_back(match.first);
    return ranked;
}
