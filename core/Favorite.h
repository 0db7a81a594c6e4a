#pragma once
// The shortcut mirror: one Internet shortcut file per site entry, "<name>.url", in the "Orvanta" sub-folder of
// the user's Favorites folder. The files are derived data: written and removed by the site table, read only by
// the toolbar button.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The Favorites folder the mirror lives in, one per process; empty until the site table is loaded, and while
// it is empty no shortcut is written or removed.
const std::u16string& ShortcutRoot();
void SetShortcutRoot(const std::u16string& root);

inline constexpr std::u16string_view ShortcutFolderName = u"Orvanta";

namespace SSO_SHELL_WRAPPER {

class CFavorite {
public:
    static constexpr int kFavoritesFolderId = 6;

    explicit CFavorite(std::u16string folderName) : folderName_(std::move(folderName)) {}
    virtual ~CFavorite() = default;

    // The shortcut folder with a trailing separator, made when missing. Anything that is not a real folder
    // (a file, a symbolic link) in its place is replaced by one. folderId is not used: the folder always derives
    // from ShortcutRoot. false when ShortcutRoot is empty; file system errors leave it true.
    virtual bool GetFolder(int folderId, std::u16string& path);

    // A name that is not one plain file name (empty, ".", "..", a separator or NUL, not representable, too long)
    // never becomes a path: it writes nothing and removes nothing.
    bool AddShortcut(const std::u16string& name, const std::u16string& url);
    bool RemoveShortcut(const std::u16string& name);
    // AddShortcut for each (name, shortcut address) in order, the folders looked up once for all of them. A file
    // that cannot be written whole (a full disk) is removed again; answers how many of those there were (names
    // and addresses that get no shortcut by rule are not counted).
    std::size_t AddShortcuts(const std::vector<std::pair<std::u16string, std::u16string>>& entries);

    // Removes every direct entry of the folder that is not a folder (symbolic links as links); sub-folders stay.
    // false when ShortcutRoot is empty or something could not be removed.
    bool RemoveAllShortcuts();

private:
    std::u16string folderName_;
};

} // namespace SSO_SHELL_WRAPPER

// The four lines of an Internet shortcut, CR LF ended; false for an address that holds a CR or LF. The icon line
// names `installDir` (the installation folder) when given, else the one recorded now.
bool UrlFileBytes(const std::u16string& url, std::string& bytes, const std::u16string* installDir = nullptr);

// Writes the four lines of an Internet shortcut, CR LF ended; writes nothing (false) for an address that holds a
// CR or LF, which would add lines to the file. Never follows a symbolic link at `path` nor writes
// into anything but a regular file with a single link. true when the file was written.
[[nodiscard]] bool WriteUrlFile(const std::u16string& path, const std::u16string& url);

// Removes what is at `path` (a symbolic link itself, not its target; a folder only when empty). true when
// nothing is left there.
bool RemoveFileIfPresent(const std::u16string& path);
