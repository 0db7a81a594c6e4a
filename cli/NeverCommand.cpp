// never: the origins whose logins the browser button never offers to save ("Never for this site"), listed and
// taken off the list again.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "core/NeverSaveList.h"

namespace cli {
namespace {

// Prints each origin escaped, one per line. An empty list prints nothing and still returns 0.
int List()
{
    for (const std::string& origin : NeverSaveList::Origins())
        std::cout << Shown(origin) << '\n';
    std::cout.flush();
    return kSuccess;
}

int Remove(const std::string& given)
{
    // Written as the list writes it, or as a person would ("https://Example.com", an address of the site).
    const auto origin = NeverSaveList::OriginOf(In(given));
    switch (origin ? NeverSaveList::Remove(*origin) : NeverSaveList::Removal::NotListed) {
    case NeverSaveList::Removal::Removed:
        // The origin is shown in the form the list holds it, not as the user typed it.
        std::cout << "Removed " << Shown(*origin) << ": its logins are offered for saving again.\n";
        std::cout.flush();
        return kSuccess;
    case NeverSaveList::Removal::NotListed:
        break;
    case NeverSaveList::Removal::Failed:
        // A failed write gives exit 2. The removal is not retried.
        return Fail(kVaultError, "the never list cannot be written");
    }
    // NotListed and an unusable input both end here with exit 1.
    return Fail(kUserError, "'" + given + "' is not on the never list (see orvanta never ls)");
}

} // namespace

CliCommand NeverCommand()
{
    return {
        "never",
        "The sites whose logins the browser button never offers to save: 'never ls' lists their origins, "
        "'never rm ORIGIN' offers saving there again.",
        CliCommand::Operand::None, [](CLI::App& command) {
            struct Options {
                std::string action, origin;
            };
            // The options live in a shared pointer because the callback runs after parsing and
            // must see what the parser wrote.
            auto options = std::make_shared<Options>();
            // The parser rejects any action other than ls and rm, so the callback only has to tell
            // these two apart.
            command.add_option("ACTION", options->action, "ls or rm.")->required()->check(CLI::IsMember({"ls", "rm"}));
            command.add_option("ORIGIN", options->origin,
                               "With rm: the origin as ls shows it (https://example.com:443), or an address of "
                               "the site.");
            return std::function<int()>([options]() {
                if (options->action == "ls") {
                    // ORIGIN is optional to the parser, so each action checks it here: ls refuses
                    // an origin, and rm requires one.
                    if (!options->origin.empty())
                        return Fail(kUserError, "never ls takes no origin");
                    return List();
                }
                if (options->origin.empty())
                    return Fail(kUserError, "never rm needs the ORIGIN to take off the list");
                return Remove(options->origin);
            });
        }};
}

} // namespace cli
