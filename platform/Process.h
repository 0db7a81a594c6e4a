#pragma once
// Starting programs: posix_spawn with an argument vector (never a shell), optional wait for the exit code.
#include <string>
#include <vector>

namespace platform {

// A process that did not end normally (signal, or no readable code) has exit code 2.
inline constexpr int kUnreadableExitCode = 2;

// Starts `program` with `args` (not counting argv[0], which is the program path). With wait, blocks until it
// ends and stores its exit code. false when it cannot be started (missing, not executable).
[[nodiscard]] bool StartProcess(const std::u16string& program, const std::vector<std::u16string>& args, bool wait,
                                int& exitCode);

// Hands an address (http..., mailto:...) to the desktop's address handler, xdg-open, without waiting.
[[nodiscard]] bool OpenAddress(const std::u16string& address);

// This process's command line as started: argv[0] and the arguments, UTF-16.
void SetCommandLine(int argc, char** argv);
std::vector<std::u16string> CommandLineArguments();

} // namespace platform
