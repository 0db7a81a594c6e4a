/*
 * Chooses the runtime folder: the environment's folder when it passes the ownership check, else
 * the per-user folder in /tmp, made on request and checked the same way whether new or already
 * there.
 */
#include "platform/posix/RuntimeFolder.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/FileUtil.h"

namespace platform::posix {

namespace {

// lstat reports a link itself, so a link to a good folder fails S_ISDIR, and the bits must be
// exactly 0700, so 0750 or 0711 fail too.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 0777) == 0700;
}

} // namespace

std::string FallbackFolder()
{
    return "/tmp/orvanta-" + std::to_string(::geteuid());
}

void SetReason(std::string* reason, std::string text)
{
    if (reason)
        *reason = std::move(text);
}

std::optional<std::string> RuntimeFolder(bool create, std::string* reason)
{
    if (auto runtime = EnvPath("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(*runtime))
        return runtime;
    const std::string fallback = FallbackFolder();
    // EEXIST is not an error here: the check below decides whether what is there can be used.
    if (create && ::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
        SetReason(reason, fallback + ": " + std::strerror(errno));
        return std::nullopt;
    }
    if (!IsPrivateFolder(fallback)) {
        // Someone else may have put a file, a link or a folder of theirs there first.
        SetReason(reason, fallback + ": not a folder of this user's alone (owner-only, not a link)");
        return std::nullopt;
    }
    return fallback;
}

} // namespace platform::posix
