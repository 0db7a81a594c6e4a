#pragma once
// One command of the tool. The command table (CommandTable.h) lists them all; parsing, dispatch, --help and the
// bash completion are all made from it, so a command cannot be parsed without also being run, or the other way
// round.
#include <functional>
#include <string>

namespace CLI {
class App;
}

struct CliCommand {
    // What the completion offers for the command's operands.
    enum class Operand { None, SiteName, File };

    std::string name;
    std::string help;
    Operand operand = Operand::None;
    // Declares the command's options on its own parser and returns what runs it once the line has been parsed.
    std::function<std::function<int()>(CLI::App&)> declare;
};
