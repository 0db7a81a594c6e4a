#pragma once
// Where things live, derived from HOME and the XDG variables at each call (nothing is cached, so a test can
// point them elsewhere). Every result is UTF-16; folders come without a trailing separator unless said.
#include <optional>
#include <string>

namespace platform {

inline constexpr char16_t kPathSeparator = u'/';

// Joins with exactly one separator between the pieces.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);

// Replaces the Windows "\" separators of a constant path piece ("Orvanta\Orvanta.dbx") with ours.
std::u16string NativePathPiece(std::u16string_view piece);

// $HOME (the profile folder); nullopt when HOME is unset or empty.
std::optional<std::u16string> ProfileFolder();

// XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." expanded), else $HOME/Documents.
std::optional<std::u16string> DocumentsFolder();

// The per-user Favorites folder: $XDG_DATA_HOME/orvanta/Favorites (XDG_DATA_HOME defaults to ~/.local/share).
// Created (with its parents, 0700) when missing, as the system's own Favorites folder always exists.
std::optional<std::u16string> FavoritesFolder();

// $XDG_CONFIG_HOME (default ~/.config).
std::optional<std::u16string> UserConfigFolder();

// The first entry of $XDG_CONFIG_DIRS (default /etc/xdg).
std::u16string SystemConfigFolder();

// The folder of /proc/self/exe: the program folder, also the installation folder of the suite.
std::u16string ProgramFolder();

// The program file's name without its folder and its last extension ("Warden").
std::u16string ProgramName();

// A sibling tool's file: "Unlocker.exe" is the program "Unlocker" in the program folder.
std::u16string ToolPath(std::u16string_view toolFileName);

} // namespace platform
