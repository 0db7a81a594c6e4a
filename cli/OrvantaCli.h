#pragma once
// The command-line tool "orvanta": the vault from a terminal or a script. Run parses the command line against the
// command table, runs one command and gives the exit code:
//   0 success, 1 a user error (one line on standard error), 2 a vault or database error.
#include "cli/CliSupport.h"

class OrvantaCli {
public:
    static constexpr int kSuccess = cli::kSuccess;
    static constexpr int kUserError = cli::kUserError;
    static constexpr int kVaultError = cli::kVaultError;

    int Run(int argc, char** argv);
};
