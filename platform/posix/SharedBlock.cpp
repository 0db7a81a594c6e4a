#include "platform/SharedBlock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"

// Locks (open file description locks, so that they belong to one open of the file, not to the process):
//   byte 0: every running creator holds a read lock for its life; a write lock on it succeeds only for the last.
//   byte 1: a write lock serialises the start and the end of creators.
// Readers take no lock: they only test whether byte 0 is held.

namespace platform {

using posix::UniqueFd;

namespace {

bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 0777) == 0700;
}

std::string FallbackFolder()
{
    return "/tmp/orvanta-" + std::to_string(::geteuid());
}

// The runtime folder: $XDG_RUNTIME_DIR when it is ours and owner-only, else our private folder in /tmp.
std::optional<std::string> RuntimeFolder(bool create)
{
    if (auto runtime = posix::EnvPath("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(*runtime))
        return runtime;
    const std::string fallback = FallbackFolder();
    if (create && ::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    if (!IsPrivateFolder(fallback))
        return std::nullopt;
    return fallback;
}

bool IsValidName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

UniqueFd OpenBlockFile(const std::u16string& name, bool create)
{
    const std::string fileName = ToNative(name);
    auto folder = RuntimeFolder(create);
    if (!folder || !IsValidName(fileName))
        return UniqueFd();
    UniqueFd dir(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir)
        return UniqueFd();
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
    return UniqueFd(::openat(dir.get(), fileName.c_str(), flags, 0600));
}

bool IsOwnRegularFile(int fd, struct stat& info)
{
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

bool Lock(int fd, short type, off_t byte, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    int result;
    while ((result = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Whether any other open of the file holds a lock on byte 0, that is, whether a creator runs.
bool CreatorRuns(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

void Wipe(std::uint8_t* data, std::size_t size)
{
    explicit_bzero(data, size);
}

struct Mapping {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    ~Mapping()
    {
        if (data)
            ::munmap(data, size);
    }
    std::uint8_t* release()
    {
        auto* mapped = data;
        data = nullptr;
        return mapped;
    }
};

bool Map(int fd, std::size_t size, Mapping& mapping)
{
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED)
        return false;
    mapping.data = static_cast<std::uint8_t*>(mapped);
    mapping.size = size;
    return true;
}

// Holds the byte-1 lock for the scope.
class CreatorGate {
public:
    explicit CreatorGate(int fd) : fd_(fd), locked_(Lock(fd, F_WRLCK, 1, true)) {}
    ~CreatorGate()
    {
        if (locked_)
            Lock(fd_, F_UNLCK, 1, false);
    }
    CreatorGate(const CreatorGate&) = delete;
    CreatorGate& operator=(const CreatorGate&) = delete;
    bool locked() const { return locked_; }

private:
    int fd_;
    bool locked_;
};

} // namespace

std::u16string SharedBlock::PathOf(const std::u16string& name)
{
    auto folder = RuntimeFolder(false);
    return FromNative(folder.value_or(FallbackFolder()) + "/" + ToNative(name));
}

std::unique_ptr<SharedBlock> SharedBlock::Create(const std::u16string& name, std::size_t size)
{
    if (size < 2)
        return nullptr;
    UniqueFd fd = OpenBlockFile(name, true);
    struct stat info {};
    if (!fd || !IsOwnRegularFile(fd.get(), info))
        return nullptr;
    if ((info.st_mode & 07777) != 0600 && ::fchmod(fd.get(), 0600) != 0)
        return nullptr;

    Mapping mapping;
    {
        CreatorGate gate(fd.get());
        if (!gate.locked())
            return nullptr;
        const bool joining = CreatorRuns(fd.get());
        if (joining) {
            if (::fstat(fd.get(), &info) != 0 || static_cast<std::size_t>(info.st_size) < size)
                return nullptr;
        } else if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
            return nullptr;
        }
        if (!Map(fd.get(), size, mapping))
            return nullptr;
        // A block that no creator held is a left-over (its creator was killed): start from zero.
        if (!joining)
            Wipe(mapping.data, size);
        if (!Lock(fd.get(), F_RDLCK, 0, false))
            return nullptr;
    }
    return std::unique_ptr<SharedBlock>(new SharedBlock(fd.release(), mapping.release(), size, true));
}

std::unique_ptr<SharedBlock> SharedBlock::Open(const std::u16string& name, std::size_t size)
{
    UniqueFd fd = OpenBlockFile(name, false);
    struct stat info {};
    if (!fd || !IsOwnRegularFile(fd.get(), info) || (info.st_mode & 07777) != 0600 ||
        static_cast<std::size_t>(info.st_size) < size || !CreatorRuns(fd.get()))
        return nullptr;
    Mapping mapping;
    if (!Map(fd.get(), size, mapping))
        return nullptr;
    return std::unique_ptr<SharedBlock>(new SharedBlock(fd.release(), mapping.release(), size, false));
}

SharedBlock::SharedBlock(int fd, std::uint8_t* data, std::size_t size, bool creator)
    : fd_(fd), data_(data), size_(size), creator_(creator)
{
}

SharedBlock::~SharedBlock()
{
    if (creator_) {
        CreatorGate gate(fd_);
        // Our read lock turns into a write lock only when no other creator holds byte 0: we are the last.
        if (gate.locked() && Lock(fd_, F_WRLCK, 0, false))
            Wipe(data_, size_);
    }
    ::munmap(data_, size_);
    ::close(fd_);
}

} // namespace platform
