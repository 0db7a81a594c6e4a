#pragma once
// The setup tool's command line: one line of text split into arguments by the rules below.
#include <cstddef>
#include <string>
#include <vector>

namespace keysmith {

inline constexpr std::size_t kMaxArguments = 25;

// Blanks (space, tab) separate arguments; a double quote starts or ends a quoted stretch in which blanks
// belong to the argument; the quotes are removed. A lone "" is an empty argument. Pieces past the 25th are
// dropped.
std::vector<std::u16string> SplitCommandLine(const std::u16string& line, std::size_t maxArguments = kMaxArguments);

// This system hands a program an argument vector, not a line: rebuild the line the way a caller would have
// written it (arguments with blanks, and empty ones, in quotes; an argument that carries its own quotes is
// taken as already quoted) so that the split above applies unchanged.
std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments);

} // namespace keysmith
