// orvanta-install <installation folder>: prepares this user for the suite installed in that folder. Makes the
// data folder (owner only), records the folder in the settings file ("SetupPath") and, where this user may
// write the machine-wide registry, as "InstallDir".
#include <boost/filesystem.hpp>
#include <iostream>

#include "platform/Text.h"
#include "setup/UserInstall.h"

namespace fs = boost::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::cerr << "usage: orvanta-install <installation folder>\n";
        return 2;
    }
    boost::system::error_code error;
    const fs::path installFolder = fs::canonical(argv[1], error);
    if (error || !fs::is_directory(installFolder, error)) {
        std::cerr << "orvanta-install: not a folder: " << argv[1] << '\n';
        return 2;
    }
    const UserInstall::Outcome outcome = UserInstall::Run(platform::FromNative(installFolder.string()));
    for (const auto& problem : outcome.problems)
        std::cerr << "orvanta-install: " << problem << '\n';
    for (const auto& note : outcome.notes)
        std::cerr << "orvanta-install: note: " << note << '\n';
    return outcome.ok ? 0 : 2;
}
