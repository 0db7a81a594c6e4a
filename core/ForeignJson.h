#pragma once
// Reading Bitwarden's unencrypted JSON export: {"encrypted": false, "folders": [...], "items": [...]}, where an
// item of type 1 is a login ({"name", "login": {"uris": [{"uri"}], "username", "password"}}).
#include <string_view>

#include "core/ForeignLogin.h"

namespace ForeignJson {

// Nesting deeper than this is refused as malformed: the export itself never goes beyond a few levels.
inline constexpr int kMaxDepth = 32;

// NotRecognised for JSON that is no such export (no "items" list); Encrypted for a password-protected or
// account-encrypted export.
ForeignReading Read(std::string_view bytes);

} // namespace ForeignJson
