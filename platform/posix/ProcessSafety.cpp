/*
 * Keeps the process from ending uncleanly. Termination signals become a byte on a self-pipe whose
 * read end the caller polls. Crash signals wipe shared blocks before the default action ends the
 * process, and core dumps are turned off. WatchTerminationSignals must run first; the pipe ends
 * and the first signal to arrive are file-level state shared with the handlers.
 */
#include "platform/ProcessSafety.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "platform/SharedBlock.h"

namespace platform {

namespace {

// Set whatever their disposition was; the others only when they would end the process.
constexpr int kAlwaysWatched[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kAlsoWatched[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                SIGIO,   SIGPWR,  SIGXCPU, SIGXFSZ, SIGSTKFLT, SIGPIPE};
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

std::vector<int> WatchedSignals()
{
    std::vector<int> signals(std::begin(kAlwaysWatched), std::end(kAlwaysWatched));
    std::vector<int> others(std::begin(kAlsoWatched), std::end(kAlsoWatched));
    // Real-time signals are added under the same default-only rule.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        others.push_back(signal);
    for (const int signal : others) {
        struct sigaction current {};
        // Signals that have a handler or SIG_IGN are left alone.
        if (::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_DFL)
            signals.push_back(signal);
    }
    return signals;
}

void OnCrash(int signal)
{
    platform::SharedBlock::WipeCreatedAfterCrash();
    // SA_RESETHAND made the action the default one; the signal is blocked until this handler returns, and then
    // it ends the process (a fault raised by an instruction also comes again when that instruction runs again).
    ::raise(signal);
}

int pipeRead = -1;
int pipeWrite = -1;
std::atomic<int> arrived{0};

void OnTerminationSignal(int signal)
{
    // The write may change errno under the code this handler interrupted.
    const int savedErrno = errno;
    int expected = 0;
    // Only the first signal is kept; later ones leave arrived unchanged.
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
    // A second call returns the same read end without installing the handlers again.
    if (pipeRead >= 0)
        return pipeRead;
    int ends[2];
    // A nonblocking write end keeps the handler from stalling on a full pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    pipeRead = ends[0];
    pipeWrite = ends[1];
    const std::vector<int> watched = WatchedSignals();
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Every watched signal is blocked while the handler runs, so handlers do not nest.
    for (int signal : watched)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int signal : watched)
        ::sigaction(signal, &action, nullptr);
    return pipeRead;
}

void WipeSharedBlocksOnCrash()
{
    // A stack overflow leaves no room on the normal stack; SA_ONSTACK runs OnCrash on this one
    // instead.
    static std::vector<char> alternateStack(std::max<std::size_t>(static_cast<std::size_t>(SIGSTKSZ), 64 * 1024));
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND | SA_ONSTACK);
    for (int signal : kCrashes)
        ::sigaction(signal, &action, nullptr);
}

int TakeTerminationSignal()
{
    unsigned char buffer[64];
    // Drains every pending wake-up byte, so the next poll waits for a new signal.
    while (pipeRead >= 0 && ::read(pipeRead, buffer, sizeof buffer) > 0) {
    }
    return arrived.load();
}

void ReraiseTerminationSignal()
{
    const int signal = arrived.load();
    if (signal == 0)
        return;
    // With the default action restored and the signal unblocked, raise ends the process with that
    // same signal.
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
