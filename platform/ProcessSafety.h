#pragma once
// What every program of the suite does first, and how a long-running one learns that it is asked to end.
namespace platform {

// The process holds typed keys and session keys in memory: no core file may take them to disk and no other
// process of the user may read its memory. Sets the process non-dumpable (which also bars ptrace and
// /proc/<pid>/mem to the user's other processes) and its core file size limit to 0.
void DisableCoreDumps();

// Every signal whose default action ends the process and that is not a crash (SIGTERM, SIGINT, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, the real-time signals, ...) wakes the caller instead of killing the process,
// so that it ends the normal way: the handler only writes the signal's number into a pipe, which is what a
// signal handler may safely do. One this process ignores already stays ignored (SIGTERM, SIGINT and SIGHUP
// excepted). Answers the pipe's read end for the caller's event loop (-1 when it could not be set up). Once only.
int WatchTerminationSignals();

// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP) cannot end the normal way: its handler zeroes
// the shared blocks this process created (SharedBlock::WipeCreatedAfterCrash, async-signal-safe), then the signal
// takes its default action. Runs on a stack of its own, so that a stack overflow is handled too.
void WipeSharedBlocksOnCrash();

// The first termination signal that arrived (0 when none): the read end is drained. Not for a signal handler.
int TakeTerminationSignal();

// After the normal end: ends the process by the same signal, with the default action, so that whoever started
// it sees how it ended. Returns only when no termination signal arrived.
void ReraiseTerminationSignal();

} // namespace platform
