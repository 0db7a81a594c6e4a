// Which stored sites a page belongs to: the normal form of addresses, the match rule and the ranking.
#include <gtest/gtest.h>

#include "core/SiteAddress.h"

namespace {

struct NormalCase {
    const char16_t* address;
    const char* origin; // nullptr: refused
    const char* path;
};

TEST(SiteAddressTest, NormalForm)
{
    const NormalCase cases[] = {
        {u"https://Example.COM/Login?x=1#top", "https://example.com:443", "/Login"},
        {u"HTTPS://example.com", "https://example.com:443", "/"},
        {u"Http://example.com:8080/a/", "http://example.com:8080", "/a/"},
        {u"http://example.com:80/", "http://example.com:80", "/"},
        {u"https://alice:secret@example.com/", "https://example.com:443", "/"},
        {u"https://a@b@example.com:444/", "https://example.com:444", "/"},
        {u"https://example.com./x", "https://example.com:443", "/x"},
        {u"https://b\u00fccher.example/", "https://xn--bcher-kva.example:443", "/"},
        {u"https://B\u00dcCHER.example/", "https://xn--bcher-kva.example:443", "/"},
        {u"https://xn--bcher-kva.example/", "https://xn--bcher-kva.example:443", "/"},
        {u"  https://example.com/\t", "https://example.com:443", "/"},
        {u"http://127.0.0.1:8000/login", "http://127.0.0.1:8000", "/login"},
        {u"http://[::1]:8000/", "http://[::1]:8000", "/"},
        {u"https://[2001:DB8::1]/", "https://[2001:db8::1]:443", "/"},
        {u"https://example.com:/", "https://example.com:443", "/"},
        {u"data:text/html,<form>", nullptr, nullptr},
        {u"javascript:alert(1)", nullptr, nullptr},
        {u"file:///etc/passwd", nullptr, nullptr},
        {u"ftp://example.com/", nullptr, nullptr},
        {u"about:blank", nullptr, nullptr},
        {u"example.com/login", nullptr, nullptr},
        {u"https:example.com", nullptr, nullptr},
        {u"https:///path", nullptr, nullptr},
        {u"https://exa mple.com/", nullptr, nullptr},
        {u"https://example.com:0/", nullptr, nullptr},
        {u"https://example.com:65536/", nullptr, nullptr},
        {u"https://example.com:8o/", nullptr, nullptr},
        {u"https://[::1/", nullptr, nullptr},
        {u"https://[nonsense]/", nullptr, nullptr},
        {u"https://./", nullptr, nullptr},
        {u"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const auto parsed = ParseWebAddress(c.address);
        if (!c.origin) {
            EXPECT_FALSE(parsed) << parsed->Origin();
            continue;
        }
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->Origin(), c.origin);
        EXPECT_EQ(parsed->path, c.path);
    }
}

struct MatchCase {
    const char16_t* stored;
    const char16_t* page;
    bool matches;
};

TEST(SiteAddressTest, MatchRule)
{
    const MatchCase cases[] = {
        // Schemes: https stays https; http also covers the https page of its host.
        {u"https://example.com/login", u"https://example.com/other", true},
        {u"https://example.com/", u"http://example.com/", false},
        {u"http://example.com/", u"http://example.com/", true},
        {u"http://example.com/", u"https://example.com/", true},
        {u"HTTP://EXAMPLE.com/", u"https://example.com/login", true},
        // Ports equal, the default ones written out; an explicit port stays itself.
        {u"https://example.com:443/", u"https://example.com/", true},
        {u"https://example.com:8443/", u"https://example.com/", false},
        {u"https://example.com/", u"https://example.com:8443/", false},
        {u"http://example.com:8080/", u"https://example.com:8080/", true},
        {u"http://example.com:8080/", u"https://example.com/", false},
        {u"http://127.0.0.1:8000/", u"http://127.0.0.1:8001/", false},
        // Sub-domains on a dot boundary within the same registrable domain.
        {u"https://example.com/", u"https://login.example.com/", true},
        {u"https://example.com/", u"https://a.b.example.com/x", true},
        {u"https://login.example.com/", u"https://example.com/", false},
        {u"https://app.example.com/", u"https://myapp.example.com/", false},
        {u"https://example.com/", u"https://notexample.com/", false},
        {u"https://example.co.uk/", u"https://other.co.uk/", false},
        {u"https://example.co.uk/", u"https://www.example.co.uk/", true},
        {u"https://co.uk/", u"https://example.co.uk/", false},
        {u"https://github.io/", u"https://someone.github.io/", false},
        {u"https://someone.github.io/", u"https://other.github.io/", false},
        {u"https://example.com/", u"https://example.com.evil.test/", false},
        // IP addresses and single-label hosts only exactly.
        {u"http://127.0.0.1:8000/", u"http://127.0.0.1:8000/login", true},
        {u"http://0.0.1:8000/", u"http://127.0.0.1:8000/", false},
        {u"http://localhost/", u"http://localhost/", true},
        {u"http://localhost/", u"http://app.localhost/", false},
        {u"http://intranet/", u"http://www.intranet/", false},
        {u"http://[::1]:8000/", u"http://[::1]:8000/", true},
        // International names, either form; trailing dots; user info; upper-case schemes.
        {u"https://b\u00fccher.example/", u"https://xn--bcher-kva.example/login", true},
        {u"https://xn--bcher-kva.example/", u"https://shop.b\u00fccher.example/", true},
        {u"https://example.com./", u"https://example.com/", true},
        {u"https://example.com/", u"https://example.com./", true},
        {u"https://user:pw@example.com/", u"https://example.com/", true},
        {u"https://example.com/", u"https://evil.test@example.com/", true},
        {u"https://example.com@evil.test/", u"https://evil.test/", true},
        {u"https://example.com@evil.test/", u"https://example.com/", false},
        // Neither side may be anything but http or https.
        {u"https://example.com/", u"data:text/html,https://example.com/", false},
        {u"https://example.com/", u"javascript:'https://example.com/'", false},
        {u"file:///home/", u"file:///home/", false},
        {u"https://example.com/", u"blob:https://example.com/123", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const std::vector<std::u16string> stored = {c.stored};
        EXPECT_EQ(!RankSiteMatches(stored, c.page).empty(), c.matches);
    }
}

TEST(SiteAddressTest, SameHostAndLongestPathFirst)
{
    const std::vector<std::u16string> stored = {
        u"https://example.com/",               // 0: parent domain, root
        u"https://www.example.com/",           // 1: same host, root
        u"https://www.example.com/shop",       // 2: same host, longer path
        u"https://www.example.com/shop/admin", // 3: same host, path not a prefix of the page's
        u"https://www.example.com/sho",        // 4: not on a segment boundary
        u"https://other.example/",             // 5: no match
        u"http://www.example.com/",            // 6: same host over http
        u"https://example.com/shop/cart",      // 7: parent domain, longer path
    };
    EXPECT_EQ(RankSiteMatches(stored, u"https://www.example.com/shop/cart?id=1"),
              (std::vector<std::size_t>{2, 1, 6, 3, 4, 7, 0}));
    EXPECT_TRUE(RankSiteMatches(stored, u"not an address").empty());
    EXPECT_TRUE(RankSiteMatches({}, u"https://www.example.com/").empty());
}

TEST(SiteAddressTest, SecureContexts)
{
    const struct {
        const char16_t* address;
        bool secure;
    } cases[] = {
        {u"https://example.com/", true},
        {u"http://example.com/", false},
        {u"http://127.0.0.1:8000/", true},
        {u"http://127.9.9.9/", true},
        {u"http://localhost:8000/", true},
        {u"http://app.localhost/", true},
        {u"http://[::1]/", true},
        {u"http://128.0.0.1/", false},
        {u"http://localhost.example/", false},
        {u"http://127.0.0.1.nip.test/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const auto parsed = ParseWebAddress(c.address);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->IsSecureContext(), c.secure);
    }
}

} // namespace
