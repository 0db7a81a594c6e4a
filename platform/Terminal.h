#pragma once
// Reading a secret (a master key, a password) from standard input for the command-line tool.
#include <cstddef>
#include <string>

namespace platform {

bool StdinIsTerminal();

inline constexpr std::size_t kMaxSecretLine = 4096;

enum class SecretLine {
    Read,    // `out` holds the line
    Nothing, // end of input before any byte, or a read error
    TooLong, // the line goes on past kMaxSecretLine bytes
};

// One line from standard input, without its line end. When standard input is a terminal, `prompt` goes to the
// terminal's standard error and the typed characters are not echoed; a termination signal (Ctrl+C, a closed
// terminal, SIGTERM, Ctrl+\) meanwhile puts the terminal back as it was before the process ends by it. Reads byte
// by byte up to the line end, so the rest of the input stays for whoever reads next. Every buffer that held the
// line is wiped.
[[nodiscard]] SecretLine ReadSecretLine(const std::string& prompt, std::u16string& out);

} // namespace platform
