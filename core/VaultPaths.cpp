/*
 * Builds the suite's data paths and reads and writes its settings. The vault and settings files
 * lie under an Orvanta folder in the documents folder, the setup path is kept in the settings
 * file, and the install folder and password display mode live in registry values. Every call looks
 * the documents folder, file or registry value up again, so a change made elsewhere is seen on the
 * next call.
 */
#include "core/VaultPaths.h"

#include "core/CIniHelper.h"
#include "core/DatabaseError.h"
#include "platform/Folders.h"
#include "platform/PrivateFile.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace VaultPaths {

namespace {

const char16_t* const kSettingsSection = u"Setting";
const char16_t* const kSetupPathKey = u"SetupPath";
const char16_t* const kMachineKey = u"Software\\Orvanta";
const char16_t* const kUserKey = u"software\\Orvanta";
const char16_t* const kInstallDirValue = u"InstallDir";
const char16_t* const kAppPwdModeValue = u"AppPwdMode";
// Data of InstallDir is refused above this many two-byte characters, that is above 520 bytes.
const std::size_t kInstallDirChars = 260;

bool PathInDataFolder(std::u16string_view piece, std::u16string& out)
{
    std::u16string documents;
    if (!GetDocumentsFolder(documents))
        return false;
    // The documents folder already ends in a separator, so the piece is appended directly after
    // passing through NativePathPiece.
    out = documents + platform::NativePathPiece(piece);
    return true;
}

} // namespace

bool GetDocumentsFolder(std::u16string& out)
{
    auto documents = platform::DocumentsFolder();
    if (!documents || documents->empty())
        return false;
    std::u16string folder = *documents;
    // The separator is added only when missing, so callers can append a relative piece without
    // doubling it.
    if (folder.back() != platform::kPathSeparator)
        folder += platform::kPathSeparator;
    out = folder;
    return true;
}

bool GetDatabasePath(std::u16string& out)
{
    return PathInDataFolder(u"Orvanta\\Orvanta.dbx", out);
}

std::u16string OpenableDatabasePath()
{
    std::u16string documents;
    if (!GetDocumentsFolder(documents))
        throw sqlite3x::database_error("unable to open database: there is no documents folder (HOME is not set)");
    // Both the folder and the file are checked, folder first. The first non-empty reason throws,
    // naming that path.
    const std::u16string folder = documents + u"Orvanta";
    std::u16string file = documents + platform::NativePathPiece(u"Orvanta\\Orvanta.dbx");
    for (const auto& path : {folder, file}) {
        const std::u16string reason = platform::UnsafeOwnershipReason(path);
        if (!reason.empty())
            throw sqlite3x::database_error("unable to open database: " + platform::ToNative(path) + ": " +
                                           platform::ToNative(reason));
    }
    return file;
}

bool GetSettingsPath(std::u16string& out)
{
    return PathInDataFolder(u"Orvanta\\Orvanta.ini", out);
}

bool ReadSetupPath(std::u16string& out)
{
    std::u16string settings;
    if (!GetSettingsPath(settings))
        return false;
    // An empty default makes a missing key and an empty value both read as "no setup path".
    const std::u16string value = CIniHelper(settings).ReadString(kSettingsSection, kSetupPathKey, u"");
    if (value.empty())
        return false;
    out = value;
    return true;
}

std::u16string SetupFolder()
{
    std::u16string folder;
    if (!ReadSetupPath(folder))
        folder.clear();
    return folder;
}

bool WriteSetupPath(const std::u16string& value)
{
    std::u16string settings;
    return GetSettingsPath(settings) && CIniHelper(settings).WriteString(kSettingsSection, kSetupPathKey, value);
}

bool ReadInstallDir(std::u16string& out)
{
    const auto value = platform::RegQueryValue(platform::Hive::LocalMachine, kMachineKey, kInstallDirValue);
    // A missing value, or data over 520 bytes, is refused before the text is looked at.
    if (!value || value->data.size() > kInstallDirChars * 2)
        return false;
    const auto& data = value->data;
    // The text must end in its zero within the buffer the value is read into.
    if (data.size() >= 2 && (data[data.size() - 2] != 0 || data[data.size() - 1] != 0))
        return false;
    const auto text = value->Text();
    if (!text)
        return false;
    out = *text;
    return true;
}

bool ReadAppPwdMode(std::uint32_t& out)
{
    // The user key is created if needed before reading. If that fails, nothing is read and out is
    // unchanged.
    if (!platform::RegCreateKey(platform::Hive::CurrentUser, kUserKey))
        return false;
    const auto value = platform::RegQueryValue(platform::Hive::CurrentUser, kUserKey, kAppPwdModeValue);
    // A missing value and a value that is not a number both give false, with out unchanged.
    const auto number = value ? value->Number() : std::nullopt;
    if (!number)
        return false;
    out = *number;
    return true;
}

bool WriteAppPwdMode(std::uint32_t value)
{
    return platform::RegSetValue(platform::Hive::CurrentUser, kUserKey, kAppPwdModeValue,
                                 platform::RegValue::Dword(value));
}

std::u16string GetModuleFolder()
{
    return platform::ProgramFolder();
}

} // namespace VaultPaths
