#include "setup/UserInstall.h"

#include <boost/filesystem.hpp>

#include "core/VaultPaths.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace fs = boost::filesystem;

namespace UserInstall {

namespace {

bool MakeDataFolder()
{
    std::u16string documents;
    if (!VaultPaths::GetDocumentsFolder(documents))
        return false;
    const fs::path folder(platform::ToNative(platform::JoinPath(documents, u"Orvanta")));
    boost::system::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error))
        return false;
    fs::permissions(folder, fs::owner_all, error);
    return !error;
}

} // namespace

Outcome Run(const std::u16string& installFolder)
{
    Outcome outcome;
    const bool folder = MakeDataFolder();
    if (!folder)
        outcome.problems.push_back("cannot make the data folder");
    const bool setupPath = VaultPaths::WriteSetupPath(installFolder);
    if (!setupPath)
        outcome.problems.push_back("cannot record the installation folder in the settings file");
    outcome.ok = folder && setupPath;
    // The machine-wide registry needs rights this user may not have; shortcuts then point at no icon folder.
    outcome.installDir = platform::RegSetValue(platform::Hive::LocalMachine, u"Software\\Orvanta", u"InstallDir",
                                               platform::RegValue::String(installFolder));
    if (!outcome.installDir)
        outcome.notes.push_back("InstallDir not recorded (no write access to " +
                                platform::ToNative(platform::RegistryFile(platform::Hive::LocalMachine)) + ")");
    return outcome;
}

bool IsDone()
{
    std::u16string folder;
    return VaultPaths::ReadSetupPath(folder) && !folder.empty();
}

} // namespace UserInstall
