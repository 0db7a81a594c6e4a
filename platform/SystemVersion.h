#pragma once
// The system's version as the suite asks for it. This is not Windows NT, so isNt is false.

namespace platform {

struct SystemVersion {
    bool isNt = false;
    unsigned major = 0;
    unsigned minor = 0;
};

// false when the system refuses to say.
[[nodiscard]] bool QuerySystemVersion(SystemVersion& out);

} // namespace platform
