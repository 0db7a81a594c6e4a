#pragma once
// The commands of the tool, one function each; CommandTable() puts them in order.
#include "cli/CliCommand.h"

namespace cli {

CliCommand StatusCommand();
CliCommand LogonCommand();
CliCommand LogoffCommand();
CliCommand ListCommand();
CliCommand ShowCommand();
CliCommand AddCommand();
CliCommand RemoveCommand();
CliCommand ExportCommand();
CliCommand ImportCommand();
CliCommand ClipCommand();
CliCommand GenerateCommand();
CliCommand NeverCommand();

} // namespace cli
