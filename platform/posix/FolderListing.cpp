#include "platform/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <sys/stat.h>
#include <wctype.h>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

namespace platform {

namespace {

// The upper case of one UTF-16 unit by the Unicode tables (glibc's C.UTF-8), never by the user's locale; a unit
// whose upper case is no single unit of the basic plane stays as it is, as do surrogates.
char16_t UpperUnit(char16_t unit)
{
    if (unit < 0x80)
        return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!unicode)
        return unit;
    const wint_t upper = ::towupper_l(static_cast<wint_t>(unit), unicode);
    return upper > 0 && upper <= 0xFFFF && (upper < 0xD800 || upper > 0xDFFF) ? static_cast<char16_t>(upper) : unit;
}

} // namespace

bool ListedBefore(std::u16string_view a, std::u16string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t left = UpperUnit(a[i]);
        const char16_t right = UpperUnit(b[i]);
        if (left != right)
            return left < right;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

std::optional<std::vector<std::u16string>> ListFolderEntries(const std::u16string& folder)
{
    const std::string native = ToNative(folder);
    if (native.empty())
        return std::nullopt;
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(native.c_str()), &::closedir);
    if (!listing)
        return std::nullopt;
    std::vector<std::u16string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry)
            break;
        names.push_back(FromNative(entry->d_name));
    }
    if (errno != 0)
        return std::nullopt;
    // readdir gives the entries in the order of the folder's hash; people expect them by name.
    std::sort(names.begin(), names.end(),
              [](const std::u16string& a, const std::u16string& b) { return ListedBefore(a, b); });
    return names;
}

std::optional<std::string> ReadFileStart(const std::u16string& path, std::size_t limit)
{
    const std::string native = ToNative(path);
    if (native.empty())
        return std::nullopt;
    // Non-blocking, so that opening a FIFO planted in the folder returns at once; it is refused below.
    posix::UniqueFd fd(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::string bytes;
    char buffer[4096];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t got = ::read(fd.get(), buffer, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

} // namespace platform
