#include "core/SiteSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Result = SiteLookup::Result;

const std::vector<SiteRef> kSites = {
    {u"Amber Bank", u"https://login.amberbank.example/"},
    {u"amber", u"https://amber.example/signin"},
    {u"Ämter Portal", u"https://portal.ämter.example/"},
    {u"Mail", u"https://mail.example.org/login"},
    {u"Mail work", u"https://webmail.corp.example/"},
    {u"ΑΘΗΝΑ", u"https://athina.example/"},
    {u"Forum", u"https://forum.example.net/"},
    {u"forum", u"https://other-forum.example/"},
};

TEST(SiteSearchTest, FilterMatchesPartsOfNamesAndAddressesInAnyCase)
{
    struct Case {
        std::u16string pattern;
        std::vector<std::size_t> expected;
    };
    const Case cases[] = {
        {u"", {0, 1, 2, 3, 4, 5, 6, 7}},
        {u"AMBER", {0, 1}},
        {u"bank", {0}},
        {u"webmail", {4}}, // the address only
        {u"example.org", {3}},
        {u"äMTER", {2}},         // non-ASCII, other case
        {u"ÄMTER.EXAMPLE", {2}}, // in the address
        {u"αθηνα", {5}},         // Greek, lower against upper
        {u"nothing", {}},
        {u"ambe r", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterSites(kSites, c.pattern), c.expected) << std::string(c.pattern.begin(), c.pattern.end());
}

TEST(SiteSearchTest, ExactNameWinsThenOneMatch)
{
    struct Case {
        std::u16string query;
        Result result;
        std::vector<std::size_t> matches;
    };
    const Case cases[] = {
        {u"amber", Result::Exact, {1}},  // exact, though "Amber Bank" holds it too
        {u"Amber", Result::Unique, {1}}, // one site named so in another case
        {u"bank", Result::Unique, {0}},
        {u"ämter", Result::Unique, {2}},
        {u"athina", Result::Unique, {5}}, // by address
        {u"mail", Result::Unique, {3}},   // named so in another case, though two hold it
        {u"MAIL W", Result::Unique, {4}},
        {u"example", Result::Several, {0, 1, 2, 3, 4, 5, 6, 7}},
        {u"FORUM", Result::Several, {6, 7}}, // two named so in other cases
        {u"Forum", Result::Exact, {6}},
        {u"forum", Result::Exact, {7}},
        {u"login", Result::Several, {0, 3}},
        {u"zzz", Result::None, {}},
        {u"", Result::None, {}},
    };
    for (const Case& c : cases) {
        const SiteLookup found = FindSite(kSites, c.query);
        EXPECT_EQ(found.result, c.result) << std::string(c.query.begin(), c.query.end());
        EXPECT_EQ(found.matches, c.matches) << std::string(c.query.begin(), c.query.end());
    }
}

} // namespace
