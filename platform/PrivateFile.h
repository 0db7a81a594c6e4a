#pragma once
// Files that hold secrets are the user's alone from the moment they exist, and so are the folders that hold them.
#include <string>

namespace platform {

// Creates `path` empty and owner-only (0600) when nothing exists there yet; an existing file, or a link, is left
// as it is. false when it neither existed nor could be created.
[[nodiscard]] bool CreatePrivateFile(const std::u16string& path);

// Why `path` (a folder or file that holds secrets, links followed) may not be used: "it is owned by another
// user" or "it can be written by other users" (group or others may write it). Empty when it is the user's alone
// or does not exist.
std::u16string UnsafeOwnershipReason(const std::u16string& path);

// Makes the folder and its missing parents, each made here owner-only (0700) whatever the umask. An existing
// folder is checked as UnsafeOwnershipReason says. Empty on success, else why not.
std::u16string CreateCheckedPrivateFolder(const std::u16string& path);

} // namespace platform
