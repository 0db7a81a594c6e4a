#pragma once
// Reading a secret (a master key, a password) from standard input for the command-line tool.
#include <string>

namespace platform {

bool StdinIsTerminal();

// One line from standard input, without its line end. When standard input is a terminal, `prompt` goes to the
// terminal's standard error and the typed characters are not echoed. Reads byte by byte up to the line end, so
// the rest of the input stays for whoever reads next. false at end of input before any byte, on a read error,
// or for a line longer than 4096 bytes. Every buffer that held the line is wiped.
[[nodiscard]] bool ReadSecretLine(const std::string& prompt, std::u16string& out);

} // namespace platform
