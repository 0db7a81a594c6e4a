/*
 * Finds the user's and the program's folders on POSIX by the XDG base-directory rules.
 * Configuration and data homes come from XDG variables holding absolute paths, else from HOME; the
 * documents folder is read from user-dirs.dirs in the configuration home, falling back to
 * HOME/Documents. Program paths come from the /proc/self/exe link. Results are converted to UTF-16
 * with trailing slashes removed, keeping a lone "/".
 */
#include "platform/Folders.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {

using posix::Env;
using posix::EnvPath;

namespace {

std::optional<std::string> HomeFolder()
{
    return Env("HOME");
}

std::optional<std::string> ConfigHome()
{
    // A relative XDG_CONFIG_HOME is ignored by EnvPath and falls through to HOME.
    if (auto config = EnvPath("XDG_CONFIG_HOME"))
        return config;
    if (auto home = HomeFolder())
        return *home + "/.config";
    return std::nullopt;
}

std::optional<std::string> DataHome()
{
    if (auto data = EnvPath("XDG_DATA_HOME"))
        return data;
    if (auto home = HomeFolder())
        return *home + "/.local/share";
    return std::nullopt;
}

std::string TrimmedLine(const std::string& line)
{
    // Carriage returns are trimmed too, so CRLF files match the key.
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// A value of user-dirs.dirs: "$HOME/yyy" or "/yyy" in double quotes, with shell backslash escapes.
std::optional<std::string> UserDirValue(const std::string& raw)
{
    // Only double-quoted values are read.
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"')
        return std::nullopt;
    std::string value;
    for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 2 < raw.size())
            ++i;
        value += raw[i];
    }
    static const std::string kHome = "$HOME";
    // "$HOME" counts alone or before a slash; "$HOMEX" is not expanded and, being relative, is
    // refused below.
    if (value.compare(0, kHome.size(), kHome) == 0 && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
        auto home = HomeFolder();
        if (!home)
            return std::nullopt;
        // With HOME=/home/u, "$HOME/Docs" gives "/home/u/Docs".
        return *home + value.substr(kHome.size());
    }
    if (!value.empty() && value[0] == '/')
        return value;
    return std::nullopt;
}

std::optional<std::string> UserDocumentsDir()
{
    auto config = ConfigHome();
    if (!config)
        return std::nullopt;
    auto content = posix::ReadWholeFile(*config + "/user-dirs.dirs");
    if (!content)
        return std::nullopt;
    static const std::string kKey = "XDG_DOCUMENTS_DIR=";
    std::optional<std::string> found;
    std::size_t start = 0;
    while (start < content->size()) {
        auto end = content->find('\n', start);
        if (end == std::string::npos)
            end = content->size();
        const std::string line = TrimmedLine(content->substr(start, end - start));
        start = end + 1;
        // Commented lines start with '#' and so never match the key.
        if (line.compare(0, kKey.size(), kKey) == 0)
            found = UserDirValue(line.substr(kKey.size())); // the last assignment wins, as in the shell
    }
    return found;
}

std::string StripTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name)
{
    // An empty folder returns name unchanged, leading separators included.
    if (folder.empty())
        return name;
    std::u16string joined = folder;
    // Separators are stripped on both sides and one is put back: "a/" with "/b" gives "a/b", and
    // "/" with "x" gives "/x".
    while (!joined.empty() && joined.back() == kPathSeparator)
        joined.pop_back();
    std::size_t skip = 0;
    while (skip < name.size() && name[skip] == kPathSeparator)
        ++skip;
    joined += kPathSeparator;
    joined.append(name, skip, std::u16string::npos);
    return joined;
}

std::u16string NativePathPiece(std::u16string_view piece)
{
    std::u16string native(piece);
    // Backslashes become the native separator: "a\\b" gives "a/b".
    for (auto& c : native) {
        if (c == u'\\')
            c = kPathSeparator;
    }
    return native;
}

std::optional<std::u16string> ProfileFolder()
{
    auto home = HomeFolder();
    if (!home)
        return std::nullopt;
    return FromNative(StripTrailingSeparators(*home));
}

std::optional<std::u16string> DocumentsFolder()
{
    if (auto documents = UserDocumentsDir())
        return FromNative(StripTrailingSeparators(*documents));
    auto home = HomeFolder();
    if (!home)
        return std::nullopt;
    // The fallback is given even when the folder does not exist.
    return FromNative(StripTrailingSeparators(*home) + "/Documents");
}

std::optional<std::u16string> FavoritesFolder()
{
    auto data = DataHome();
    if (!data)
        return std::nullopt;
    const std::string folder = StripTrailingSeparators(*data) + "/orvanta/Favorites";
    // New folders, missing parents included, get mode 0700; failure to create gives nullopt.
    if (!posix::MakeFolders(folder, 0700))
        return std::nullopt;
    return FromNative(folder);
}

std::optional<std::u16string> UserConfigFolder()
{
    auto config = ConfigHome();
    if (!config)
        return std::nullopt;
    return FromNative(StripTrailingSeparators(*config));
}

std::u16string SystemConfigFolder()
{
    if (auto dirs = Env("XDG_CONFIG_DIRS")) {
        std::size_t start = 0;
        // The <= visits an empty entry after a final colon too; the first absolute entry wins, so
        // "rel:/etc/a:/etc/b" gives "/etc/a".
        while (start <= dirs->size()) {
            auto end = dirs->find(':', start);
            if (end == std::string::npos)
                end = dirs->size();
            const std::string entry = dirs->substr(start, end - start);
            if (!entry.empty() && entry[0] == '/')
                return FromNative(StripTrailingSeparators(entry));
            start = end + 1;
        }
    }
    return u"/etc/xdg";
}

namespace {

// The running program's file; nullopt when the system does not say.
std::optional<std::string> ProgramFile()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        // readlink neither ends the text with a null nor reports truncation; a result filling the
        // buffer may be cut, so the buffer doubles and it reads again.
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::nullopt;
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::u16string ProgramFolder()
{
    const auto file = ProgramFile();
    // "." when the program's file is unknown.
    return file ? FromNative(posix::ParentFolder(*file)) : u".";
}

std::u16string ProgramName()
{
    const auto file = ProgramFile();
    if (!file)
        return {};
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, keeping the whole string.
    std::string name = file->substr(file->rfind('/') + 1);
    // A dot at position 0 is kept, so ".tool" stays whole while "app.bin" becomes "app".
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot != 0)
        name.resize(dot);
    return FromNative(name);
}

std::u16string ToolPath(std::u16string_view toolFileName)
{
    std::u16string name(toolFileName);
    static const std::u16string_view kExe = u".exe";
    // A trailing ".exe" in any case is dropped: "Tool.EXE" gives ProgramFolder/Tool; a name that
    // is only ".exe" stays.
    if (name.size() > kExe.size() && EndsWithNoCase(name, kExe))
        name.resize(name.size() - kExe.size());
    return JoinPath(ProgramFolder(), name);
}

} // namespace platform
