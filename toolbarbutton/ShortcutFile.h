#pragma once
// Reading the sites back from the shortcut folder that the site table mirrors into Favorites/Orvanta.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolbarbutton/SiteLink.h"

namespace quickpick {

// The first two lines of a shortcut are read whole up to this many bytes together; a file whose second line
// does not end within them gives an empty address, never a cut-off one.
inline constexpr std::size_t kShortcutReadLimit = 64 * 1024;

// The address of the shortcut file at `path`: its second line without the line end and without a leading
// "URL=". Empty when the file cannot be opened or is no regular file, ends before its second line, or holds a
// second line that is longer than the limit, contains a NUL byte or is not valid text (UTF-8).
std::u16string ReadShortcutAddress(const std::u16string& path);

// The same rule over the bytes read from the start of a file; `whole` says whether they are the whole file
// (false when reading stopped at the limit).
std::u16string ShortcutAddressFromBytes(std::string_view bytes, bool whole);

// Every entry of the shortcut folder (the Favorites folder's "Orvanta" sub-folder) in listing order, names that
// begin with "." left out, any extension and sub-folders taken. Empty when the folder cannot be listed.
std::vector<SiteLink> ReadSiteLinks();

// ReadSiteLinks shared between the buttons of one process: while the folder stays unchanged (no entry added,
// removed or renamed since the last read) and some button still holds the list, the same list is handed out
// instead of reading every shortcut again, so that a host with many windows holds it once.
std::shared_ptr<const std::vector<SiteLink>> SharedSiteLinks();

// The menu text of an entry: its name less a trailing ".url" or ".lnk" (in any case).
std::u16string MenuItemText(const std::u16string& name);

// Only web addresses are handed to the address handler: "http:", "https:" and "ftp:" (in any case). A bare path,
// a "file:" address or anything that could read as an option of the handler is not.
bool IsOpenableAddress(std::u16string_view address);

} // namespace quickpick
