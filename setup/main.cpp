// orvanta-install <installation folder>: prepares this user for the suite installed in that folder. Makes the
// data folder (owner only), records the folder in the settings file ("SetupPath") and, where this user may
// write the machine-wide registry, as "InstallDir"; registers the browser button and writes the browsers'
// manifests for its host (setup/BrowserButton.h).
// orvanta-install -u <installation folder>: removes the browser button for this user again (the vault, its
// data folder and the settings stay).
#include <iostream>

#include "core/VaultPaths.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/PrivateFile.h"
#include "platform/ProcessSafety.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "setup/BrowserButton.h"

namespace {

// The data folder, and any missing folder above it, is made owner-only whatever the umask; one that is already
// there must be the user's alone, or the tools would write the keys into someone else's folder.
bool MakeDataFolder()
{
    std::u16string documents;
    if (!VaultPaths::GetDocumentsFolder(documents)) {
        std::cerr << "orvanta-install: cannot make the data folder: there is no documents folder (HOME is not set)\n";
        return false;
    }
    const std::u16string folder = platform::JoinPath(documents, u"Orvanta");
    const std::u16string reason = platform::CreateCheckedPrivateFolder(folder);
    if (!reason.empty()) {
        std::cerr << "orvanta-install: cannot make the data folder " << platform::ToNative(folder) << ": "
                  << platform::ToNative(reason) << '\n';
        return false;
    }
    return true;
}

} // namespace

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

    int result = 0;
    // The settings file lives in the data folder: nothing is written into a folder that was refused.
    if (!MakeDataFolder())
        result = 2;
    else if (!VaultPaths::WriteSetupPath(folder)) {
        std::cerr << "orvanta-install: cannot record the installation folder in the settings file\n";
        result = 2;
    }
    // The machine-wide registry needs rights this user may not have; shortcuts then point at no icon folder.
    if (!platform::RegSetValue(platform::Hive::LocalMachine, u"Software\\Orvanta", u"InstallDir",
                               platform::RegValue::String(folder)))
        std::cerr << "orvanta-install: note: InstallDir not recorded (no write access to "
                  << platform::ToNative(platform::RegistryFile(platform::Hive::LocalMachine)) << ")\n";
    if (!setup::InstallBrowserButton(folder))
        result = 2;
    return result;
}
