#include "platform/ProcessSafety.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kWatched[] = {SIGTERM, SIGINT, SIGHUP};

int pipeRead = -1;
int pipeWrite = -1;
std::atomic<int> arrived{0};

void OnTerminationSignal(int signal)
{
    const int savedErrno = errno;
    int expected = 0;
    arrived.compare_exchange_strong(expected, signal);
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; nothing else to do.
    [[maybe_unused]] const ssize_t written = ::write(pipeWrite, &byte, 1);
    errno = savedErrno;
}

} // namespace

void DisableCoreDumps()
{
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const struct rlimit none {
        0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);
}

int WatchTerminationSignals()
{
    if (pipeRead >= 0)
        return pipeRead;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    pipeRead = ends[0];
    pipeWrite = ends[1];
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kWatched)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int signal : kWatched)
        ::sigaction(signal, &action, nullptr);
    return pipeRead;
}

int TakeTerminationSignal()
{
    unsigned char buffer[64];
    while (pipeRead >= 0 && ::read(pipeRead, buffer, sizeof buffer) > 0) {
    }
    return arrived.load();
}

void ReraiseTerminationSignal()
{
    const int signal = arrived.load();
    if (signal == 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
}

} // namespace platform
