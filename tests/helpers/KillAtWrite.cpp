// Preloaded into a program under test (LD_PRELOAD): kills the program with SIGKILL just before its Nth call that
// changes a file or ends its use (write, pwrite, sync, truncate, unlink, close), N taken from
// ORVANTA_KILL_AT_WRITE. A loop over N stops a program at every point of its writing, as a kill -9 would, the
// points after its last write included. Calls that the C library makes inside itself are not seen.
#include <cstdlib>
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

long limit = -1;
long calls = 0;

void Count()
{
    if (limit < 0) {
        const char* text = std::getenv("ORVANTA_KILL_AT_WRITE");
        limit = text ? std::atol(text) : 0;
    }
    if (limit > 0 && ++calls >= limit)
        ::kill(::getpid(), SIGKILL);
}

template <class F>
F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count)
{
    static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    Count();
    return next(fd, buffer, count);
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset)
{
    static auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    Count();
    return next(fd, buffer, count, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off64_t offset)
{
    static auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    Count();
    return next(fd, buffer, count, offset);
}

int fsync(int fd)
{
    static auto next = Next<int (*)(int)>("fsync");
    Count();
    return next(fd);
}

int fdatasync(int fd)
{
    static auto next = Next<int (*)(int)>("fdatasync");
    Count();
    return next(fd);
}

int ftruncate(int fd, off_t length)
{
    static auto next = Next<int (*)(int, off_t)>("ftruncate");
    Count();
    return next(fd, length);
}

int ftruncate64(int fd, off64_t length)
{
    static auto next = Next<int (*)(int, off64_t)>("ftruncate64");
    Count();
    return next(fd, length);
}

int unlink(const char* path)
{
    static auto next = Next<int (*)(const char*)>("unlink");
    Count();
    return next(path);
}

int close(int fd)
{
    static auto next = Next<int (*)(int)>("close");
    Count();
    return next(fd);
}

} // extern "C"
