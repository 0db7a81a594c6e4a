#pragma once
// Finding sites by what the user remembers of them: part of the name or of the address, in any case.
#include <cstddef>
#include <string>
#include <vector>

struct SiteRef {
    std::u16string name;
    std::u16string url;
};

// The indices of the sites whose name or address holds `pattern`, case ignored, in the list's order; every site
// for an empty pattern.
std::vector<std::size_t> FilterSites(const std::vector<SiteRef>& sites, const std::u16string& pattern);

// The site a command means by `query`, in this order: the site named exactly so; else the one site named so with
// case ignored; else the one site whose name or address holds it, case ignored. `matches` lists the candidates
// when there is no single one (several, in the list's order) and the one found otherwise.
struct SiteLookup {
    enum class Result { Exact, Unique, Several, None };
    Result result = Result::None;
    std::vector<std::size_t> matches;
};
SiteLookup FindSite(const std::vector<SiteRef>& sites, const std::u16string& query);
