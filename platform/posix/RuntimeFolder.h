#pragma once
// The user's runtime folder, where the session block and the agent's command socket live: $XDG_RUNTIME_DIR when
// it is ours and owner-only (0700, not a link), else a private 0700 folder of our own in /tmp.
#include <optional>
#include <string>

namespace platform::posix {

// `create`: make the fallback folder when it is missing. On failure `reason` (when given) names the path and why.
std::optional<std::string> RuntimeFolder(bool create, std::string* reason = nullptr);

// The private folder in /tmp used without a usable $XDG_RUNTIME_DIR.
std::string FallbackFolder();

// Stores `text` in `reason` when there is one.
void SetReason(std::string* reason, std::string text);

} // namespace platform::posix
