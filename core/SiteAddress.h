#pragma once
// Which stored sites a web page belongs to. Addresses are compared in a normal form: scheme and host in lower
// case, the host in its ASCII (punycode) form without a trailing dot, user info and fragment dropped, the default
// port written out. Only http and https count.
//
// A stored address matches a page when
//   - the schemes agree, or the stored one is http and the page https (the same site moved to encryption);
//   - the ports are equal (a stored http address on its default port covers the https page on its own);
//   - the hosts are equal, or the page's host is a sub-domain of the stored one (on a dot boundary) within the
//     same registrable domain of the public suffix list: app.example.com never covers myapp.example.com, and
//     a stored example.co.uk never covers other.co.uk. IP addresses and single-label hosts match only exactly.
// Matches rank by the same host first, then by the longest stored path that starts the page's path.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct WebAddress {
    bool https = false;
    std::string host; // lower-case ASCII; an IPv6 address in its brackets
    int port = 0;
    std::string path; // from the "/" after the host up to the query or fragment; "/" when there is none

    // "https://host:port", the port always written.
    std::string Origin() const;
    // Pages the browsers count as a secure context: https, or a loopback host over http.
    bool IsSecureContext() const;
};

// nullopt for anything but an http or https address with a usable host and port.
std::optional<WebAddress> ParseWebAddress(std::u16string_view address);

struct SiteMatch {
    bool sameHost = false;
    std::size_t pathPrefix = 0; // the length of the stored path when it starts the page's path, else 0
};

std::optional<SiteMatch> MatchSiteAddress(const WebAddress& stored, const WebAddress& page);

// The positions of the stored addresses that match the page, best first (equally good ones in the order given).
// Empty when the page's address is not an http or https address.
std::vector<std::size_t> RankSiteMatches(const std::vector<std::u16string>& storedAddresses,
                                         std::u16string_view pageAddress);
// The same over addresses parsed once by the caller (nullopt: an address that never matches).
std::vector<std::size_t> RankParsedSiteMatches(const std::vector<std::optional<WebAddress>>& storedAddresses,
                                               std::u16string_view pageAddress);
