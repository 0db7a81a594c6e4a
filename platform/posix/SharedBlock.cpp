#include "platform/SharedBlock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Text.h"
#include "platform/posix/FileUtil.h"
#include "platform/posix/RuntimeFolder.h"

// Locks (open file description locks, so that they belong to one open of the file, not to the process):
//   byte 0: every running creator holds a read lock for its life; a write lock on it succeeds only for the last.
//   byte 1: a write lock serialises the start and the end of creators.
// Readers take no lock: they only test whether byte 0 is held.

namespace platform {

using posix::FallbackFolder;
using posix::RuntimeFolder;
using posix::SetReason;
using posix::UniqueFd;

namespace {

bool IsValidName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

UniqueFd OpenBlockFile(const std::u16string& name, bool create, std::string* reason = nullptr)
{
    const std::string fileName = ToNative(name);
    auto folder = RuntimeFolder(create, reason);
    if (!folder)
        return UniqueFd();
    if (!IsValidName(fileName)) {
        SetReason(reason, "not a valid block name: " + fileName);
        return UniqueFd();
    }
    UniqueFd dir(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) {
        SetReason(reason, *folder + ": " + std::strerror(errno));
        return UniqueFd();
    }
    // Non-blocking: a FIFO put in the block's place must not hang the open; it is refused as no regular file.
    const int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
    UniqueFd fd(::openat(dir.get(), fileName.c_str(), flags, 0600));
    if (!fd)
        SetReason(reason, *folder + "/" + fileName + ": " + std::strerror(errno));
    return fd;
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

// The contents go when the last creator ends: its read lock on byte 0 becomes a write lock only then.
void WipeIfLastCreator(int fd, std::uint8_t* data, std::size_t size)
{
    CreatorGate gate(fd);
    if (gate.locked() && Lock(fd, F_WRLCK, 0, false))
        Wipe(data, size);
}

// Creators still alive when the process ends by exit() without unwinding (the window system's reaction to a
// lost display connection is such an exit) are wiped on that way out too.
struct LiveCreator {
    int fd;
    std::uint8_t* data;
    std::size_t size;
};

std::mutex& LiveMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<LiveCreator>& LiveCreators()
{
    static auto* creators = new std::vector<LiveCreator>(); // never destroyed: still needed by the exit handler
    return *creators;
}

void WipeLiveCreatorsAtExit()
{
    std::lock_guard<std::mutex> lock(LiveMutex());
    for (const LiveCreator& creator : LiveCreators())
        WipeIfLastCreator(creator.fd, creator.data, creator.size);
}

void AddLiveCreator(const LiveCreator& creator)
{
    std::lock_guard<std::mutex> lock(LiveMutex());
    static const bool registered =
        std::atexit(WipeLiveCreatorsAtExit) == 0 && std::at_quick_exit(WipeLiveCreatorsAtExit) == 0;
    (void)registered;
    LiveCreators().push_back(creator);
}

void RemoveLiveCreator(const std::uint8_t* data)
{
    std::lock_guard<std::mutex> lock(LiveMutex());
    auto& creators = LiveCreators();
    creators.erase(std::remove_if(creators.begin(), creators.end(),
                                  [&](const LiveCreator& creator) { return creator.data == data; }),
                   creators.end());
}

} // namespace

std::u16string SharedBlock::PathOf(const std::u16string& name)
{
    auto folder = RuntimeFolder(false);
    return FromNative(folder.value_or(FallbackFolder()) + "/" + ToNative(name));
}

std::unique_ptr<SharedBlock> SharedBlock::Create(const std::u16string& name, std::size_t size)
{
    std::string ignored;
    return Create(name, size, ignored);
}

std::unique_ptr<SharedBlock> SharedBlock::Create(const std::u16string& name, std::size_t size, std::string& whyNot)
{
    if (size < 2) {
        whyNot = "a block needs at least two bytes";
        return nullptr;
    }
    UniqueFd fd = OpenBlockFile(name, true, &whyNot);
    if (!fd)
        return nullptr;
    const std::string path = ToNative(PathOf(name));
    const auto fail = [&](const char* what) {
        whyNot = path + ": " + what;
        return nullptr;
    };
    struct stat info {};
    if (!IsOwnRegularFile(fd.get(), info))
        return fail("not a file of this user");
    if ((info.st_mode & 07777) != 0600 && ::fchmod(fd.get(), 0600) != 0)
        return fail(std::strerror(errno));

    Mapping mapping;
    {
        CreatorGate gate(fd.get());
        if (!gate.locked())
            return fail("cannot be locked");
        const bool joining = CreatorRuns(fd.get());
        if (joining) {
            if (::fstat(fd.get(), &info) != 0 || static_cast<std::size_t>(info.st_size) < size)
                return fail("held by another creator, but too small");
        } else if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
            return fail(std::strerror(errno));
        }
        if (!Map(fd.get(), size, mapping))
            return fail(std::strerror(errno));
        // A block that no creator held is a left-over (its creator was killed): start from zero.
        if (!joining)
            Wipe(mapping.data, size);
        if (!Lock(fd.get(), F_RDLCK, 0, false))
            return fail("cannot be locked");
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
    if (creator_)
        AddLiveCreator(LiveCreator{fd_, data_, size_});
}

SharedBlock::~SharedBlock()
{
    if (creator_) {
        RemoveLiveCreator(data_);
        WipeIfLastCreator(fd_, data_, size_);
    }
    ::munmap(data_, size_);
    ::close(fd_);
}

} // namespace platform
