#include "platform/PrivateFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Text.h"

namespace platform {

bool CreatePrivateFile(const std::u16string& path)
{
    const std::string native = ToNative(path);
    // O_EXCL: never take over or re-mode a file (or follow a link) that is already there.
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno == EEXIST;
    ::close(fd);
    return true;
}

} // namespace platform
