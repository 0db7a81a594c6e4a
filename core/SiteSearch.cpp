/*
 * Finds sites by a case-insensitive substring of the name or address, and resolves a command's
 * query to one site. FindSite tries the exact name, then a single name equal once case is folded,
 * then FilterSites over names and URLs.
 */
#include "core/SiteSearch.h"

#include "platform/TextCase.h"

std::vector<std::size_t> FilterSites(const std::vector<SiteRef>& sites, const std::u16string& pattern)
{
    const std::u16string folded = platform::FoldCase(pattern);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < sites.size(); ++i)
        if (platform::FoldCase(sites[i].name).find(folded) != std::u16string::npos ||
            platform::FoldCase(sites[i].url).find(folded) != std::u16string::npos)
            found.push_back(i);
    return found;
}

SiteLookup FindSite(const std::vector<SiteRef>& sites, const std::u16string& query)
{
    using Result = SiteLookup::Result;
    // This comes before the empty check, so a site with an empty name is still found exactly by an
    // empty query.
    for (std::size_t i = 0; i < sites.size(); ++i)
        if (sites[i].name == query)
            return {Result::Exact, {i}};
    // An empty query would be found in every site, so it gives None instead of Several.
    if (query.empty())
        return {};
    const std::u16string folded = platform::FoldCase(query);
    std::vector<std::size_t> sameName;
    for (std::size_t i = 0; i < sites.size(); ++i)
        if (platform::FoldCase(sites[i].name) == folded)
            sameName.push_back(i);
    // When two or more names are equal once case is folded, they are all found again by the
    // substring search, so the result is Several.
    if (sameName.size() == 1)
        return {Result::Unique, sameName};
    std::vector<std::size_t> found = FilterSites(sites, query);
    if (found.empty())
        return {};
    // A single substring hit counts as Unique, just like a single case-folded name.
    return {found.size() == 1 ? Result::Unique : Result::Several, found};
}
