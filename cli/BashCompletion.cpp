/*
 * Writes a bash completion script built from the command table and the parser. The first word
 * completes to the command names and --help and --version. Later words are completed per command
 * from its options, the long options that take a value, and its operand kind. Every name in the
 * table must be a subcommand of `app`, since each is looked up with get_subcommand.
 */
#include "cli/BashCompletion.h"

#include <CLI/CLI.hpp>

#include "cli/CommandTable.h"

namespace cli {
namespace {

// Words separated by single spaces: {"a", "b"} gives "a b", and an empty list gives "".
std::string Join(const std::vector<std::string>& words)
{
    std::string joined;
    for (const auto& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// None gives an empty word, so the script's operand variable is empty and only options are
// offered.
const char* OperandWord(CliCommand::Operand operand)
{
    switch (operand) {
    case CliCommand::Operand::SiteName:
        return "site";
    case CliCommand::Operand::File:
        return "file";
    case CliCommand::Operand::None:
        break;
    }
    return "";
}

} // namespace

void WriteBashCompletion(const CLI::App& app, std::ostream& out)
{
    std::vector<std::string> commands;
    for (const auto& command : CommandTable())
        commands.push_back(command.name);

    out << "# bash completion for orvanta: source it, or put it in /usr/share/bash-completion/completions/orvanta\n"
           "_orvanta()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
           "        COMPREPLY=($(compgen -W \""
        << Join(commands)
        << " --help --version\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    local options= values= operand=\n"
           "    case \"${COMP_WORDS[1]}\" in\n";
    for (const auto& command : CommandTable()) {
        const CLI::App* parser = app.get_subcommand(command.name);
        std::vector<std::string> options, values;
        // Positional options such as FILE are skipped; short names get "-" and long names "--".
        for (const CLI::Option* option : parser->get_options()) {
            if (!option->nonpositional())
                continue;
            for (const auto& name : option->get_snames())
                options.push_back("-" + name);
            for (const auto& name : option->get_lnames()) {
                options.push_back("--" + name);
                // Only long names that expect at least one value are listed, so the script offers
                // nothing right after them.
                if (option->get_expected_min() > 0)
                    values.push_back("--" + name);
            }
        }
        out << "        " << command.name << ") options=\"" << Join(options) << "\" values=\"" << Join(values)
            << "\" operand=" << OperandWord(command.operand) << " ;;\n";
    }
    // After a value-taking option nothing is offered. A word starting with "-", or a command
    // without an operand, gets options. A file operand gets file names. A site operand is
    // completed only as the second word, from the lines printed by `orvanta ls`.
    out << "    esac\n"
           "    if [[ \" $values \" == *\" $prev \"* ]]; then\n"
           "        COMPREPLY=()\n"
           "    elif [[ $cur == -* || -z $operand ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "    elif [ \"$operand\" = file ]; then\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    elif [ \"$COMP_CWORD\" -eq 2 ]; then\n"
           "        local IFS=$'\\n'\n"
           "        COMPREPLY=($(compgen -W \"$(orvanta ls 2>/dev/null)\" -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _orvanta orvanta\n";
}

} // namespace cli
