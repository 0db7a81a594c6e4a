// A library whose constructor leaves a mark: the file named by ORVANTA_TEST_MARKER. Whether a program loaded it
// shows in that file, whatever the program does with the library afterwards.
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void LeaveMark()
{
    if (const char* marker = std::getenv("ORVANTA_TEST_MARKER")) {
        const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace
