#pragma once
// What the fuzz targets of the foreign readers check on every reading: places counted from 1 and never twice,
// every login with an address and a password, and (for the formats the suite writes) a written file that reads
// back as the same logins.
#include <cstdlib>
#include <set>

#include "core/ForeignLogin.h"

namespace fuzz_support {

inline void CheckReading(const ForeignReading& reading)
{
    std::set<std::size_t> places;
    for (const auto& login : reading.logins) {
        if (login.place == 0 || !places.insert(login.place).second || login.url.empty() || login.password.empty())
            std::abort();
    }
    for (const auto& skip : reading.skipped) {
        if (skip.place == 0 || !places.insert(skip.place).second)
            std::abort();
    }
    if (reading.status != ForeignReading::Status::Read && (!reading.logins.empty() || !reading.skipped.empty()))
        std::abort();
}

inline bool SameLogins(const ForeignReading& again, const std::vector<ForeignLogin>& logins)
{
    if (again.logins.size() != logins.size())
        return false;
    for (std::size_t i = 0; i < logins.size(); ++i) {
        const auto& a = again.logins[i];
        const auto& b = logins[i];
        if (a.name != b.name || a.url != b.url || a.userName != b.userName || a.password != b.password)
            return false;
    }
    return true;
}

} // namespace fuzz_support
