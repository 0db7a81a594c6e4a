#pragma once
// Every command of the tool, in the order --help lists them.
#include <vector>

#include "cli/CliCommand.h"

namespace cli {

const std::vector<CliCommand>& CommandTable();

} // namespace cli
