#include "setup/UserInstall.h"

#include "core/VaultPaths.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/PrivateFile.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "setup/BrowserButton.h"

namespace UserInstall {

namespace {

// The data folder, and any missing folder above it, is made owner-only whatever the umask; one that is already
// there must be the user's alone, or the tools would write the keys into someone else's folder.
bool MakeDataFolder(Outcome& outcome)
{
    std::u16string documents;
    if (!VaultPaths::GetDocumentsFolder(documents)) {
        outcome.problems.push_back("cannot make the data folder: there is no documents folder (HOME is not set)");
        return false;
    }
    const std::u16string folder = platform::JoinPath(documents, u"Orvanta");
    const std::u16string reason = platform::CreateCheckedPrivateFolder(folder);
    if (!reason.empty()) {
        outcome.problems.push_back("cannot make the data folder " + platform::ToNative(folder) + ": " +
                                   platform::ToNative(reason));
        return false;
    }
    return true;
}

} // namespace

Outcome Run(const std::u16string& installFolder)
{
    Outcome outcome;
    // The settings file lives in the data folder: nothing is written into a folder that was refused.
    if (MakeDataFolder(outcome)) {
        outcome.ok = VaultPaths::WriteSetupPath(installFolder);
        if (!outcome.ok)
            outcome.problems.push_back("cannot record the installation folder in the settings file");
    }
    // The machine-wide registry needs rights this user may not have; shortcuts then point at no icon folder.
    outcome.installDir = platform::RegSetValue(platform::Hive::LocalMachine, u"Software\\Orvanta", u"InstallDir",
                                               platform::RegValue::String(installFolder));
    if (!outcome.installDir)
        outcome.notes.push_back("InstallDir not recorded (no write access to " +
                                platform::ToNative(platform::RegistryFile(platform::Hive::LocalMachine)) + ")");
    // Its own messages go to stderr as it works (a folder without the button is left out with a note there).
    outcome.browserButton = setup::InstallBrowserButton(installFolder);
    return outcome;
}

bool IsDone()
{
    std::u16string folder;
    return VaultPaths::ReadSetupPath(folder) && !folder.empty();
}

} // namespace UserInstall
