#include "cli/OrvantaCli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>

#include "OrvantaVersion.h"
#include "cli/BashCompletion.h"
#include "cli/CommandTable.h"
#include "core/DatabaseError.h"
#include "platform/Text.h"

namespace {

constexpr const char* kFooter = R"(Exit status:
  0  success
  1  a user error: a bad command line, not logged on, an unknown or existing site, a file that cannot be read or
     written, a wrong master key (one line on standard error)
  2  a vault or database error

Commands that read or write site values need a running tray agent (Warden) and a logged-on session.

A site is named by its exact name, or else by part of its name or address (case ignored) that no other site has.
Copied values are cleared from the clipboard after the ClipboardClearSeconds setting (REG_DWORD under
HKEY_CURRENT_USER\Software\Orvanta in ~/.config/orvanta/user.reg; default 10 seconds).

Examples:
  orvanta status
  orvanta logon
  echo "$KEY" | orvanta logon --password-stdin
  orvanta ls -l
  orvanta show example --show-password
  orvanta add example https://example.org/login --user alice
  orvanta add example https://example.org/login --user alice --generate --clip
  orvanta ls bank
  orvanta clip example --seconds 20
  orvanta clip example --user
  orvanta generate --length 32
  orvanta generate --words 6 --separator -
  echo "$PASSWORD" | orvanta generate --check
  orvanta export ~/backup.orva
  orvanta import ~/backup.orva)";

} // namespace

int OrvantaCli::Run(int argc, char** argv)
{
    CLI::App app{"orvanta: the Orvanta password vault from a terminal or a script.", "orvanta"};
    app.footer(kFooter);
    app.set_version_flag("--version", "orvanta " ORVANTA_VERSION);
    app.require_subcommand(1, 1);
    app.fallthrough(false);

    std::map<const CLI::App*, std::function<int()>> runners;
    for (const auto& command : cli::CommandTable()) {
        CLI::App* parser = app.add_subcommand(command.name, command.help);
        parser->footer("Exit status: 0 success, 1 a user error, 2 a vault or database error. See orvanta --help.");
        runners.emplace(parser, command.declare(*parser));
    }

    // An argument is never acted on in part: converting it would drop the invalid bytes and name another site or
    // file.
    for (int i = 1; i < argc; ++i)
        if (!platform::IsValidUtf8(argv[i]))
            return cli::Fail(kUserError, "argument " + std::to_string(i) + " is not valid UTF-8; nothing was done");

    // Made at build time from the same table; not a command, so --help does not list it.
    if (argc == 2 && std::strcmp(argv[1], "--bash-completion") == 0) {
        cli::WriteBashCompletion(app, std::cout);
        return kSuccess;
    }
    // Without this, a mistyped command would be reported as a missing one.
    const auto& table = cli::CommandTable();
    if (argc >= 2 && argv[1][0] != '-' &&
        std::none_of(table.begin(), table.end(), [&](const CliCommand& command) { return command.name == argv[1]; }))
        return cli::Fail(kUserError, std::string("unknown command '") + argv[1] + "' (see orvanta --help)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
            return app.exit(error); // --help, --version
        return cli::Fail(kUserError, error.what());
    }

    try {
        return runners.at(app.get_subcommands().front())();
    } catch (const sqlite3x::database_error& error) {
        return cli::Fail(kVaultError, error.what());
    }
}
