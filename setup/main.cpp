// orvanta-install <installation folder>: prepares this user for the suite installed in that folder. Makes the
// data folder (owner only), records the folder in the settings file ("SetupPath") and, where this user may
// write the machine-wide registry, as "InstallDir"; registers the browser button and writes the browsers'
// manifests for its host (setup/BrowserButton.h).
// orvanta-install -u <installation folder>: removes the browser button for this user again (the vault, its
// data folder and the settings stay).
#include <iostream>

#include "platform/FileSystem.h"
#include "platform/ProcessSafety.h"
#include "platform/Text.h"
#include "setup/BrowserButton.h"
#include "setup/UserInstall.h"

int main(int argc, char** argv)
{
    platform::DisableCoreDumps();
    const bool uninstall = argc == 3 && std::string(argv[1]) == "-u";
    if ((argc != 2 && !uninstall) || argv[argc - 1][0] == '\0') {
        std::cerr << "usage: orvanta-install [-u] <installation folder>\n";
        return 2;
    }
    const auto installFolder = platform::CanonicalFolder(platform::FromNative(argv[argc - 1]));
    if (!installFolder) {
        std::cerr << "orvanta-install: not a folder: " << argv[argc - 1] << '\n';
        return 2;
    }
    const std::u16string& folder = *installFolder;
    if (uninstall)
        return setup::UninstallBrowserButton(folder) ? 0 : 2;

    const UserInstall::Outcome outcome = UserInstall::Run(folder);
    for (const auto& problem : outcome.problems)
        std::cerr << "orvanta-install: " << problem << '\n';
    for (const auto& note : outcome.notes)
        std::cerr << "orvanta-install: note: " << note << '\n';
    return outcome.ok && outcome.browserButton ? 0 : 2;
}
