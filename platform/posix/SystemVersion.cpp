/*
 * Reports the kernel release from uname as the system version, with isNt cleared.
 */
#include "platform/SystemVersion.h"

#include <cstdlib>
#include <sys/utsname.h>

namespace platform {

bool QuerySystemVersion(SystemVersion& out)
{
    struct utsname name {};
    if (::uname(&name) != 0)
        return false;
    char* rest = nullptr;
    const unsigned long major = std::strtoul(name.release, &rest, 10);
    // A release such as "6.8.0-45" gives major 6 and minor 8; with no dot after the first number,
    // minor is 0.
    const unsigned long minor = *rest == '.' ? std::strtoul(rest + 1, nullptr, 10) : 0;
    out.isNt = false;
    out.major = static_cast<unsigned>(major);
    out.minor = static_cast<unsigned>(minor);
    return true;
}

} // namespace platform
