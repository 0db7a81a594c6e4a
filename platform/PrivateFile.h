#pragma once
// Files that hold secrets are the user's alone from the moment they exist.
#include <string>

namespace platform {

// Creates `path` empty and owner-only (0600) when nothing exists there yet; an existing file, or a link, is left
// as it is. false when it neither existed nor could be created.
[[nodiscard]] bool CreatePrivateFile(const std::u16string& path);

} // namespace platform
