#include "core/Favorite.h"

#include "core/VaultPaths.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

namespace {

std::u16string& RootStorage()
{
    static std::u16string root;
    return root;
}

// Names come from imported backups, so they must not be able to name anything but one file in the folder.
bool IsPlainFileName(const std::u16string& name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    if (name.find(platform::kPathSeparator) != std::u16string::npos || name.find(u'\0') != std::u16string::npos)
        return false;
    const std::string native = platform::ToNative(name);
    if (platform::FromNative(native) != name)
        return false;
    return native.size() + ShortcutExtension.size() <= platform::MaxFileNameBytes();
}

} // namespace

std::u16string FavoritesRoot()
{
    const auto folder = platform::FavoritesFolder();
    return folder ? *folder + platform::kPathSeparator : std::u16string();
}

const std::u16string& ShortcutRoot()
{
    return RootStorage();
}

void SetShortcutRoot(const std::u16string& root)
{
    if (root != RootStorage())
        RootStorage() = root;
}

namespace {

// Every load rewrites every shortcut; one that already holds exactly these bytes is left as it is, so that a
// large vault is not deleted and written anew, file by file, each time a tool opens it.
enum class ShortcutWrite { Written, NoShortcut, Failed };

ShortcutWrite WriteShortcut(const std::u16string& path, const std::u16string& url, const std::u16string* installDir)
{
    std::string bytes;
    if (!UrlFileBytes(url, bytes, installDir)) {
        RemoveFileIfPresent(path);
        return ShortcutWrite::NoShortcut;
    }
    if (platform::FileHoldsExactly(path, bytes))
        return ShortcutWrite::Written;
    // A plain file is written in place: another program of the suite may be writing the same shortcut at this
    // moment (two tools loading the vault at once), and a file removed from under it would fail its write. What
    // the write refuses (a link, a FIFO, a hard-linked file) is removed first.
    if (platform::WriteFileNoFollow(path, bytes))
        return ShortcutWrite::Written;
    RemoveFileIfPresent(path);
    if (platform::WriteFileNoFollow(path, bytes) || platform::FileHoldsExactly(path, bytes))
        return ShortcutWrite::Written;
    // A full disk leaves a file made but not written: an empty or cut shortcut is worse than none.
    RemoveFileIfPresent(path);
    return ShortcutWrite::Failed;
}

} // namespace

namespace SSO_SHELL_WRAPPER {

bool CFavorite::GetFolder(int /*folderId*/, std::u16string& path)
{
    try {
        if (ShortcutRoot().empty())
            return false;
        const std::u16string folder = platform::JoinPath(ShortcutRoot(), folderName_);
        const platform::PathKind kind = platform::KindOf(folder);
        if (kind != platform::PathKind::Folder) {
            // A link here is replaced, not followed: the mirror must never write into a folder elsewhere.
            if (kind != platform::PathKind::Missing && kind != platform::PathKind::Unknown)
                (void)platform::RemovePath(folder);
            (void)platform::CreateFolder(folder);
        }
        path = folder + platform::kPathSeparator;
        return true;
    } catch (...) {
        return false;
    }
}

bool CFavorite::AddShortcut(const std::u16string& name, const std::u16string& url)
{
    std::u16string folder;
    if (!IsPlainFileName(name) || !GetFolder(kFavoritesFolderId, folder))
        return false;
    return WriteShortcut(folder + name + std::u16string(ShortcutExtension), url, nullptr) == ShortcutWrite::Written;
}

std::size_t CFavorite::AddShortcuts(const std::vector<std::pair<std::u16string, std::u16string>>& entries)
{
    std::u16string folder;
    if (entries.empty() || !GetFolder(kFavoritesFolderId, folder))
        return 0;
    std::u16string installDir;
    if (!VaultPaths::ReadInstallDir(installDir))
        installDir.clear();
    std::size_t failed = 0;
    for (const auto& [name, url] : entries)
        if (IsPlainFileName(name) &&
            WriteShortcut(folder + name + std::u16string(ShortcutExtension), url, &installDir) == ShortcutWrite::Failed)
            ++failed;
    return failed;
}

bool CFavorite::RemoveShortcut(const std::u16string& name)
{
    // No shortcut can exist for a name that never became a file.
    if (!IsPlainFileName(name))
        return true;
    std::u16string folder;
    if (!GetFolder(kFavoritesFolderId, folder))
        return false;
    return RemoveFileIfPresent(folder + name + std::u16string(ShortcutExtension));
}

bool CFavorite::RemoveAllShortcuts()
{
    std::u16string folder;
    if (!GetFolder(kFavoritesFolderId, folder))
        return false;
    try {
        const platform::PathKind kind = platform::KindOf(folder);
        if (kind == platform::PathKind::Missing)
            return true;
        if (kind != platform::PathKind::Folder)
            return false;
        const auto names = platform::ListFolder(folder);
        if (!names)
            return false;
        // A failure on one entry does not stop the others; callers learn of it from the result.
        bool complete = true;
        for (const std::u16string& name : *names) {
            const std::u16string entry = platform::JoinPath(folder, name);
            const platform::PathKind entryKind = platform::KindOf(entry);
            if (entryKind == platform::PathKind::Folder)
                continue;
            if (entryKind == platform::PathKind::Unknown || !platform::RemovePath(entry))
                complete = false;
        }
        return complete;
    } catch (...) {
        return false;
    }
}

} // namespace SSO_SHELL_WRAPPER

bool UrlFileBytes(const std::u16string& url, std::string& bytes, const std::u16string* installDir)
{
    // An address from an imported backup may hold a line break; written out it would add lines of its own that
    // the toolbar button reads, so such an address gets no shortcut at all.
    if (url.find_first_of(u"\r\n") != std::u16string::npos)
        return false;
    try {
        std::u16string recorded;
        if (!installDir && !VaultPaths::ReadInstallDir(recorded))
            recorded.clear();
        const std::u16string iconFile =
            (installDir ? *installDir : recorded) + platform::NativePathPiece(u"\\icon\\fav.ico");

        std::string text = "[InternetShortcut]\r\n";
        text += "URL=" + platform::ToAnsi(url) + "\r\n";
        text += "IconIndex=0\r\n";
        text += "IconFile=" + platform::ToAnsi(iconFile) + "\r\n";
        bytes = std::move(text);
        return true;
    } catch (...) {
        return false;
    }
}

bool WriteUrlFile(const std::u16string& path, const std::u16string& url)
{
    std::string bytes;
    try {
        return UrlFileBytes(url, bytes) && platform::WriteFileNoFollow(path, bytes);
    } catch (...) {
        return false;
    }
}

bool RemoveFileIfPresent(const std::u16string& path)
{
    try {
        return platform::RemovePath(path);
    } catch (...) {
        return false;
    }
}
