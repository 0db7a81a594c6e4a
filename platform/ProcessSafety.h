#pragma once
// What every program of the suite does first, and how a long-running one learns that it is asked to end.
namespace platform {

// The process holds typed keys and session keys in memory: no core file may take them to disk and no other
// process of the user may read its memory. Sets the process non-dumpable (which also bars ptrace and
// /proc/<pid>/mem to the user's other processes) and its core file size limit to 0.
void DisableCoreDumps();

// SIGTERM, SIGINT and SIGHUP (a log-out, Ctrl+C, a closed terminal) wake the caller instead of killing the
// process: the handler only writes the signal's number into a pipe, which is what a signal handler may safely
// do. Answers the pipe's read end for the caller's event loop (-1 when it could not be set up). Once only.
int WatchTerminationSignals();

// The first termination signal that arrived (0 when none): the read end is drained. Not for a signal handler.
int TakeTerminationSignal();

// After the normal end: ends the process by the same signal, with the default action, so that whoever started
// it sees how it ended. Returns only when no termination signal arrived.
void ReraiseTerminationSignal();

} // namespace platform
