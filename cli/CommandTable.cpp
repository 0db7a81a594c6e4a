/*
 * Builds the command list once, on the first call, and returns the same vector after that; the
 * order of the list is the order --help shows.
 */
#include "cli/CommandTable.h"

#include "cli/Commands.h"

namespace cli {

const std::vector<CliCommand>& CommandTable()
{
    static const std::vector<CliCommand> table = {
        StatusCommand(), LogonCommand(),  LogoffCommand(), ListCommand(), ShowCommand(),     AddCommand(),
        RemoveCommand(), ExportCommand(), ImportCommand(), ClipCommand(), GenerateCommand(), NeverCommand(),
    };
    return table;
}

} // namespace cli
