#include "platform/Registry.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unordered_set>

#include "platform/Folders.h"
#include "platform/Text.h"
#include "platform/posix/FileUtil.h"
#include "platform/posix/RegistryText.h"

namespace platform {

using posix::RegDocument;
using posix::RegKeyEntry;
using posix::SameRegName;

namespace {

const char16_t* RootName(Hive hive)
{
    switch (hive) {
    case Hive::CurrentUser:
        return u"HKEY_CURRENT_USER";
    case Hive::LocalMachine:
        return u"HKEY_LOCAL_MACHINE";
    case Hive::ClassesRoot:
        return u"HKEY_CLASSES_ROOT";
    }
    return u"";
}

// The full path of a key below the hive's root; nullopt when a level is empty or cannot be stored.
std::optional<std::u16string> FullPath(Hive hive, const std::u16string& keyPath)
{
    std::u16string full = RootName(hive);
    if (keyPath.empty())
        return full;
    std::size_t start = 0;
    while (start <= keyPath.size()) {
        auto end = keyPath.find(u'\\', start);
        if (end == std::u16string::npos)
            end = keyPath.size();
        const std::u16string level = keyPath.substr(start, end - start);
        if (level.empty() || !posix::FitsQuotedText(level))
            return std::nullopt;
        full += u'\\';
        full += level;
        start = end + 1;
    }
    return full;
}

bool IsBelow(const std::u16string& path, const std::u16string& ancestor)
{
    return path.size() > ancestor.size() && path[ancestor.size()] == u'\\' &&
           SameRegName(std::u16string_view(path).substr(0, ancestor.size()), ancestor);
}

bool KeyExists(const RegDocument& document, Hive hive, const std::u16string& path)
{
    if (path == RootName(hive) || document.FindKey(path))
        return true;
    return std::any_of(document.Keys().begin(), document.Keys().end(),
                       [&](const RegKeyEntry& key) { return !key.erased && IsBelow(key.path, path); });
}

// Adds the key and each missing level above it (the hive's root itself is never a section of its own). Levels
// that exist keep the case they were created with.
RegKeyEntry& EnsureKey(RegDocument& document, Hive hive, const std::u16string& path)
{
    std::u16string spelled = RootName(hive);
    std::size_t start = spelled.size() + 1;
    RegKeyEntry* key = nullptr;
    while (start <= path.size()) {
        auto end = path.find(u'\\', start);
        if (end == std::u16string::npos)
            end = path.size();
        spelled += u'\\';
        spelled.append(path, start, end - start);
        key = &document.AddKey(spelled);
        spelled = key->path;
        start = end + 1;
    }
    return *key;
}

// The hive's file, read once. Missing: an empty hive. nullopt when something is there that cannot be read as a
// regular file (a FIFO, a folder, no permission): such a hive is neither read nor written over.
std::optional<RegDocument> Load(const std::string& file)
{
    bool missing = false;
    auto text = posix::ReadWholeFile(file, &missing);
    if (!text)
        return missing ? std::optional<RegDocument>(RegDocument{}) : std::nullopt;
    return posix::ParseRegistryText(*text);
}

// Reads, changes and rewrites the hive's file under its lock. `change` answers whether the operation succeeded
// and sets `changed` when there is something to write.
bool Update(Hive hive, const std::function<bool(RegDocument&, bool& changed)>& change)
{
    const std::string file = ToNative(RegistryFile(hive));
    if (file.empty())
        return false;
    // The machine hive is read by every user, like the system's own configuration; the user hives are private.
    const bool machineWide = hive == Hive::LocalMachine;
    const mode_t folderMode = machineWide ? 0755 : 0700;
    const mode_t fileMode = machineWide ? 0644 : 0600;
    if (!posix::MakeFolders(posix::ParentFolder(file), folderMode))
        return false;
    posix::UniqueFd lock(
        ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock)
        return false;
    int locked;
    while ((locked = ::flock(lock.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0)
        return false;
    std::optional<RegDocument> document = Load(file);
    if (!document)
        return false;
    bool changed = false;
    if (!change(*document, changed))
        return false;
    return !changed || posix::ReplaceFile(file, posix::FormatRegistryText(*document), fileMode, false);
}

} // namespace

std::u16string RegistryFile(Hive hive)
{
    switch (hive) {
    case Hive::CurrentUser:
    case Hive::ClassesRoot: {
        auto config = UserConfigFolder();
        if (!config)
            return {};
        return JoinPath(JoinPath(*config, u"orvanta"), hive == Hive::CurrentUser ? u"user.reg" : u"classes.reg");
    }
    case Hive::LocalMachine:
        return JoinPath(JoinPath(SystemConfigFolder(), u"orvanta"), u"machine.reg");
    }
    return {};
}

std::optional<RegValue> RegQueryValue(Hive hive, const std::u16string& keyPath, const std::u16string& valueName)
{
    auto path = FullPath(hive, keyPath);
    const std::string file = ToNative(RegistryFile(hive));
    if (!path || file.empty())
        return std::nullopt;
    const std::optional<RegDocument> document = Load(file);
    const RegKeyEntry* key = document ? document->FindKey(*path) : nullptr;
    const posix::RegValueEntry* entry = key ? key->Find(valueName) : nullptr;
    if (!entry)
        return std::nullopt;
    return entry->value;
}

bool RegKeyExists(Hive hive, const std::u16string& keyPath)
{
    auto path = FullPath(hive, keyPath);
    const std::string file = ToNative(RegistryFile(hive));
    if (!path || file.empty())
        return false;
    const std::optional<RegDocument> document = Load(file);
    return document && KeyExists(*document, hive, *path);
}

bool RegCreateKey(Hive hive, const std::u16string& keyPath)
{
    auto path = FullPath(hive, keyPath);
    if (!path)
        return false;
    return Update(hive, [&](RegDocument& document, bool& changed) {
        if (*path != RootName(hive) && !document.FindKey(*path)) {
            EnsureKey(document, hive, *path);
            changed = true;
        }
        return true;
    });
}

bool RegSetValue(Hive hive, const std::u16string& keyPath, const std::u16string& valueName, const RegValue& value)
{
    auto path = FullPath(hive, keyPath);
    if (!path || *path == RootName(hive) || !posix::FitsQuotedText(valueName))
        return false;
    return Update(hive, [&](RegDocument& document, bool& changed) {
        EnsureKey(document, hive, *path).Set(valueName, value);
        changed = true;
        return true;
    });
}

bool RegDeleteValue(Hive hive, const std::u16string& keyPath, const std::u16string& valueName)
{
    auto path = FullPath(hive, keyPath);
    if (!path)
        return false;
    return Update(hive, [&](RegDocument& document, bool& changed) {
        RegKeyEntry* key = document.FindKey(*path);
        if (!key || !key->Erase(valueName))
            return false;
        changed = true;
        return true;
    });
}

bool RegDeleteKey(Hive hive, const std::u16string& keyPath)
{
    auto path = FullPath(hive, keyPath);
    if (!path || *path == RootName(hive))
        return false;
    return Update(hive, [&](RegDocument& document, bool& changed) {
        if (!KeyExists(document, hive, *path))
            return false;
        for (RegKeyEntry& key : document.Keys()) {
            if (!key.erased && (SameRegName(key.path, *path) || IsBelow(key.path, *path)))
                document.EraseKey(key);
        }
        changed = true;
        return true;
    });
}

std::optional<std::vector<std::u16string>> RegEnumKeys(Hive hive, const std::u16string& keyPath)
{
    auto path = FullPath(hive, keyPath);
    const std::string file = ToNative(RegistryFile(hive));
    if (!path || file.empty())
        return std::nullopt;
    const std::optional<RegDocument> document = Load(file);
    if (!document || !KeyExists(*document, hive, *path))
        return std::nullopt;
    // A sub-key may exist only as a level of a deeper key's path, so names are taken from every path below.
    std::vector<std::u16string> names;
    std::unordered_set<std::u16string> seen; // folded names, so that a hive of many keys stays linear
    for (const auto& key : document->Keys()) {
        if (key.erased || !IsBelow(key.path, *path))
            continue;
        const std::u16string rest = key.path.substr(path->size() + 1);
        const std::u16string name = rest.substr(0, rest.find(u'\\'));
        if (seen.insert(AsciiLowered(name)).second)
            names.push_back(name);
    }
    return names;
}

} // namespace platform
