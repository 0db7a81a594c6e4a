/*
 * Checks the VaultPaths functions against a fresh temporary home from TempHome. It covers where
 * the documents, database and settings paths land, reading and writing the setup path in the
 * settings file, reading the install directory from the machine hive and reading the password
 * display mode from the user hive. Each test writes files or registry values directly, then
 * compares what VaultPaths returns. A failed call must leave its output argument as it was, so
 * outputs start as a sentinel such as "unchanged" or 99.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/VaultPaths.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/helpers/RawRegValue.h"
#include "tests/helpers/TempHome.h"

namespace {

using platform::FromNative;
using platform::Hive;
using platform::RegValue;
using testing_support::TempHome;
using testing_support::WriteFile;

using testing_support::Raw;

class VaultPathsTest : public ::testing::Test {
protected:
    TempHome home;
    // Built from home's data folder, so home must stay declared first: members are initialised in
    // declaration order.
    std::string settings = home.DataFolder() + "/Orvanta.ini";
};

TEST_F(VaultPathsTest, DataLocationsFollowTheDocumentsFolder)
{
    // With no user-dirs file, the documents folder is home's Documents folder with a trailing
    // slash. The database and settings paths are compared against the helper's own paths.
    std::u16string documents, database, settingsPath;
    ASSERT_TRUE(VaultPaths::GetDocumentsFolder(documents));
    EXPECT_EQ(documents, FromNative(home.Documents() + "/"));
    ASSERT_TRUE(VaultPaths::GetDatabasePath(database));
    EXPECT_EQ(database, FromNative(home.VaultFile()));
    ASSERT_TRUE(VaultPaths::GetSettingsPath(settingsPath));
    EXPECT_EQ(settingsPath, FromNative(settings));

    // A user-dirs.dirs entry that starts with $HOME moves the documents folder. The database
    // follows it as <documents>Orvanta/Orvanta.dbx, here home + "/Papiers/Orvanta/Orvanta.dbx".
    WriteFile(home.ConfigHome() + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papiers\"\n");
    ASSERT_TRUE(VaultPaths::GetDocumentsFolder(documents));
    EXPECT_EQ(documents, FromNative(home.Home() + "/Papiers/"));
    ASSERT_TRUE(VaultPaths::GetDatabasePath(database));
    EXPECT_EQ(database, FromNative(home.Home() + "/Papiers/Orvanta/Orvanta.dbx"));
}

TEST_F(VaultPathsTest, NoDocumentsFolderLeavesOutputsUnchanged)
{
    // With neither HOME nor XDG_CONFIG_HOME there is no documents folder to derive. The getters
    // and the setup-path read must all fail, and the setup-path write must fail as well.
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    std::u16string out = u"unchanged";
    EXPECT_FALSE(VaultPaths::GetDocumentsFolder(out));
    EXPECT_FALSE(VaultPaths::GetDatabasePath(out));
    EXPECT_FALSE(VaultPaths::ReadSetupPath(out));
    EXPECT_EQ(out, u"unchanged");
    EXPECT_FALSE(VaultPaths::WriteSetupPath(u"/opt/orvanta"));
}

TEST_F(VaultPathsTest, SetupPathPresentEmptyOrMissing)
{
    struct Case {
        const char* file; // nullptr: no settings file
        bool found;
        std::u16string value;
    };
    // Only a non-empty SetupPath under [Setting] counts as found. An empty value, another key,
    // another section or no file at all each report not found.
    const Case cases[] = {
        {"[Setting]\r\nSetupPath=/opt/Orvanta Suite\r\n", true, u"/opt/Orvanta Suite"},
        {"[Setting]\r\nSetupPath=\r\n", false, u""},
        {"[Setting]\r\nOther=1\r\n", false, u""},
        {"[Elsewhere]\r\nSetupPath=/opt\r\n", false, u""},
        {nullptr, false, u""},
    };
    for (const auto& c : cases) {
        // Each case starts without a settings file, so a file written by the previous case cannot
        // carry over.
        std::filesystem::remove(settings);
        if (c.file)
            WriteFile(settings, c.file);
        std::u16string out = u"unchanged";
        EXPECT_EQ(VaultPaths::ReadSetupPath(out), c.found) << (c.file ? c.file : "no file");
        EXPECT_EQ(out, c.found ? c.value : u"unchanged");
    }
}

TEST_F(VaultPathsTest, WriteSetupPathNeedsTheDataFolder)
{
    // U+00D6 checks that a non-ASCII character survives the write and the read back.
    ASSERT_TRUE(VaultPaths::WriteSetupPath(u"/opt/\u00d6rvanta"));
    std::u16string out;
    ASSERT_TRUE(VaultPaths::ReadSetupPath(out));
    EXPECT_EQ(out, u"/opt/\u00d6rvanta");

    // Once the data folder is gone, writing fails and does not create the folder again.
    std::filesystem::remove_all(home.DataFolder());
    EXPECT_FALSE(VaultPaths::WriteSetupPath(u"/opt/orvanta"));
    EXPECT_FALSE(std::filesystem::exists(home.DataFolder()));
}

TEST_F(VaultPathsTest, InstallDirAcceptsOnlyTerminatedText)
{
    // Both payloads are UTF-16 bytes. longest holds 259 'a' plus a two-byte zero, which is 260
    // characters with the zero. tooLong holds 260 'a' plus the zero, one character past that
    // limit.
    std::vector<std::uint8_t> longest, tooLong;
    for (int i = 0; i < 259; ++i)
        longest.insert(longest.end(), {'a', 0});
    tooLong = longest;
    tooLong.insert(tooLong.end(), {'a', 0});
    longest.insert(longest.end(), {0, 0});
    tooLong.insert(tooLong.end(), {0, 0});
    struct Case {
        const char* name;
        std::optional<RegValue> value;
        bool found;
        std::u16string expected;
    };
    // Only REG_SZ and REG_EXPAND_SZ are accepted, and only with an even byte count and a
    // terminating zero. An expandable value comes back as stored, without expansion. Text ends at
    // the first zero, so the bytes for "/", zero, "x" give "/". An empty payload is accepted as
    // empty text.
    const Case cases[] = {
        {"REG_SZ", RegValue::String(u"/opt/Orvanta"), true, u"/opt/Orvanta"},
        {"REG_EXPAND_SZ, not expanded", RegValue::String(u"$HOME/Orvanta", platform::REG_EXPAND_SZ), true,
         u"$HOME/Orvanta"},
        {"empty value", Raw(platform::REG_SZ, {}), true, u""},
        {"text up to the first zero", Raw(platform::REG_SZ, {'/', 0, 0, 0, 'x', 0, 0, 0}), true, u"/"},
        {"260 characters with the zero", Raw(platform::REG_SZ, longest), true, std::u16string(259, u'a')},
        {"longer than 260", Raw(platform::REG_SZ, tooLong), false, u""},
        {"REG_DWORD", RegValue::Dword(7), false, u""},
        {"REG_BINARY", Raw(platform::REG_BINARY, {'/', 0, 0, 0}), false, u""},
        {"no terminating zero", Raw(platform::REG_SZ, {'/', 0, 'x', 0}), false, u""},
        {"odd length", Raw(platform::REG_SZ, {'/', 0, 0}), false, u""},
        {"missing", std::nullopt, false, u""},
    };
    for (const auto& c : cases) {
        (void)platform::RegDeleteValue(Hive::LocalMachine, u"Software\\Orvanta", u"InstallDir");
        if (c.value) {
            ASSERT_TRUE(platform::RegSetValue(Hive::LocalMachine, u"Software\\Orvanta", u"InstallDir", *c.value));
        }
        std::u16string out = u"unchanged";
        EXPECT_EQ(VaultPaths::ReadInstallDir(out), c.found) << c.name;
        EXPECT_EQ(out, c.found ? c.expected : u"unchanged") << c.name;
    }
}

TEST_F(VaultPathsTest, InstallDirFromAHandWrittenMachineFile)
{
    // The machine hive can come from a hand-written .reg file. Key and value names match
    // regardless of case, so SOFTWARE\\ORVANTA and installdir are found.
    const std::string file = home.SystemConfig() + "/orvanta/machine.reg";
    WriteFile(file, "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ORVANTA]\n"
                    "\"installdir\"=\"/usr/lib/orvanta\"\n");
    std::u16string out;
    ASSERT_TRUE(VaultPaths::ReadInstallDir(out));
    EXPECT_EQ(out, u"/usr/lib/orvanta");
    // The hex(1) value is raw bytes without a terminating zero, so it fails like the "no
    // terminating zero" registry case.
    WriteFile(file, "[HKEY_LOCAL_MACHINE\\Software\\Orvanta]\n\"InstallDir\"=hex(1):2f,00,78,00\n");
    EXPECT_FALSE(VaultPaths::ReadInstallDir(out));
}

TEST_F(VaultPathsTest, AppPwdModeRoundTripAndType)
{
    // A read before any write fails and leaves mode at 99.
    std::uint32_t mode = 99;
    EXPECT_FALSE(VaultPaths::ReadAppPwdMode(mode));
    EXPECT_EQ(mode, 99u);
    EXPECT_TRUE(platform::RegKeyExists(Hive::CurrentUser, u"software\\Orvanta")); // reading creates the key

    // 0xFFFFFFFF shows the whole 32-bit range round-trips.
    for (std::uint32_t value : {2u, 1u, 0xFFFFFFFFu}) {
        ASSERT_TRUE(VaultPaths::WriteAppPwdMode(value));
        ASSERT_TRUE(VaultPaths::ReadAppPwdMode(mode));
        EXPECT_EQ(mode, value);
    }
    // The key is written as "software" and read here as "Software", so lookups ignore case. The
    // value is stored as a 4-byte REG_DWORD.
    auto stored = platform::RegQueryValue(Hive::CurrentUser, u"Software\\Orvanta", u"AppPwdMode");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, platform::REG_DWORD);
    EXPECT_EQ(stored->data.size(), 4u);

    // A string "2" under the same name is not read as mode 2: only a DWORD counts.
    ASSERT_TRUE(platform::RegSetValue(Hive::CurrentUser, u"software\\Orvanta", u"AppPwdMode", RegValue::String(u"2")));
    mode = 99;
    EXPECT_FALSE(VaultPaths::ReadAppPwdMode(mode));
    EXPECT_EQ(mode, 99u);
}

TEST_F(VaultPathsTest, ModuleFolderIsTheProgramFolder)
{
    const std::u16string folder = VaultPaths::GetModuleFolder();
    // The module folder is the canonical directory of the running executable. Unlike the documents
    // folder, it has no trailing slash.
    EXPECT_EQ(FromNative(std::filesystem::canonical("/proc/self/exe").parent_path().string()), folder);
    EXPECT_NE(folder.back(), u'/');
}

} // namespace
