#pragma once
// The bash completion script of the tool, made from its parser: every command and its options as declared.
#include <ostream>

namespace CLI {
class App;
}

namespace cli {

void WriteBashCompletion(const CLI::App& app, std::ostream& out);

} // namespace cli
