#pragma once
// The command-line tool "orvanta": the vault from a terminal or a script. Each subcommand is one method; Run
// parses the command line, runs one subcommand and gives the exit code:
//   0 success, 1 a user error (one line on standard error), 2 a vault or database error.
#include <string>
#include <vector>

class OrvantaCli {
public:
    static constexpr int kSuccess = 0;
    static constexpr int kUserError = 1;
    static constexpr int kVaultError = 2;

    int Run(int argc, char** argv);

private:
    int Status();
    int Logon(bool passwordStdin);
    int Logoff();
    int List(bool longForm);
    int Show(const std::string& name, bool showPassword);
    int Add(const std::string& name, const std::string& url, const std::string& user, bool passwordStdin);
    int Remove(const std::string& name);
    int Export(const std::string& file);
    int Import(const std::string& file);
};
