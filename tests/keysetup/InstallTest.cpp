#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/VaultPaths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

class InstallTest : public ::testing::Test {
protected:
    int Install(const std::vector<std::u16string>& args)
    {
        int code = -1;
        EXPECT_TRUE(platform::StartProcess(platform::FromNative(ORVANTA_INSTALL_PROGRAM), args, true, code));
        return code;
    }
    testing_support::TempHome home_;
};

TEST_F(InstallTest, PreparesDataFolderSettingsAndRegistry)
{
    fs::remove_all(home_.DataFolder());
    const std::string folder = home_.Root() + "/Orvanta Suite";
    fs::create_directories(folder);

    EXPECT_EQ(Install({platform::FromNative(folder + "/")}), 0);

    ASSERT_TRUE(fs::is_directory(home_.DataFolder()));
    EXPECT_EQ(fs::status(home_.DataFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
    std::u16string value;
    ASSERT_TRUE(VaultPaths::ReadSetupPath(value));
    EXPECT_EQ(value, platform::FromNative(folder));
    // The machine-wide hive lives under the test's own XDG_CONFIG_DIRS, which this user may write.
    ASSERT_TRUE(VaultPaths::ReadInstallDir(value));
    EXPECT_EQ(value, platform::FromNative(folder));
}

// With umask 000 every folder the step makes is still owner-only, the documents folder above the data folder
// included.
TEST_F(InstallTest, FoldersAreOwnerOnlyWhateverTheUmask)
{
    fs::remove_all(home_.Documents());
    const mode_t old = ::umask(0);
    const int code = Install({platform::FromNative(home_.Root())});
    ::umask(old);
    EXPECT_EQ(code, 0);
    for (const std::string& folder : {home_.Documents(), home_.DataFolder()})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
}

// A data folder someone else may write (a shared documents folder) is refused with the path and the reason.
TEST_F(InstallTest, RefusesADataFolderOthersMayWrite)
{
    fs::permissions(home_.DataFolder(), fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    EXPECT_EQ(Install({platform::FromNative(home_.Root())}), 2);
    EXPECT_EQ(fs::status(home_.DataFolder()).permissions(), fs::perms::all | fs::perms::sticky_bit) << "left alone";
}

// An installation folder with the browser button: the library and the host as plain files, the registration
// tool a script that succeeds.
std::string ButtonFolder(const std::string& root)
{
    const std::string folder = root + "/suite";
    fs::create_directories(folder);
    for (const char* name : {"libQuickpick.so", "quickpick-host"})
        std::ofstream(folder + "/" + name) << "x";
    std::ofstream(folder + "/quickpick-regsvr") << "#!/bin/sh\nexit 0\n";
    fs::permissions(folder + "/quickpick-regsvr", fs::perms::owner_all);
    return folder;
}

mode_t ModeOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

// A browser runs the program a manifest names: under any umask the manifests and the folders made for them can
// be changed by this user alone.
TEST_F(InstallTest, BrowserManifestsAreOwnerWritableWhateverTheUmask)
{
    for (const mode_t mask : {mode_t{0}, mode_t{002}, mode_t{022}}) {
        const std::string config = home_.ConfigHome(), mozilla = home_.Home() + "/.mozilla";
        fs::remove_all(config);
        fs::remove_all(mozilla);
        fs::create_directories(config);
        fs::permissions(config, fs::perms::owner_all, fs::perm_options::replace);
        const std::string suite = ButtonFolder(home_.Root());
        const mode_t old = ::umask(mask);
        const int code = Install({platform::FromNative(suite)});
        ::umask(old);
        EXPECT_EQ(code, 0) << "umask " << mask;
        const std::string manifest = "/org.orvanta.quickpick.json";
        for (const std::string& folder :
             {config + "/chromium", config + "/chromium/NativeMessagingHosts", config + "/google-chrome",
              config + "/google-chrome/NativeMessagingHosts", mozilla, mozilla + "/native-messaging-hosts",
              config + "/mozilla", config + "/mozilla/native-messaging-hosts"})
            EXPECT_EQ(ModeOf(folder), 0755 & ~mask) << folder << " under umask " << mask;
        for (const std::string& folder :
             {config + "/chromium/NativeMessagingHosts", config + "/google-chrome/NativeMessagingHosts",
              mozilla + "/native-messaging-hosts", config + "/mozilla/native-messaging-hosts"})
            EXPECT_EQ(ModeOf(folder + manifest), 0644 & ~mask) << folder << " under umask " << mask;
    }
}

// A manifest folder others may write is not written into (someone may have put a manifest of their own there);
// the others are written and the step says it failed. An existing group-writable manifest is made owner-writable.
TEST_F(InstallTest, RefusesAManifestFolderOthersMayWrite)
{
    const std::string open = home_.ConfigHome() + "/chromium/NativeMessagingHosts";
    const std::string kept = home_.ConfigHome() + "/google-chrome/NativeMessagingHosts";
    fs::create_directories(open);
    fs::create_directories(kept);
    fs::permissions(open, fs::perms::all, fs::perm_options::replace);
    std::ofstream(kept + "/org.orvanta.quickpick.json") << "{}";
    fs::permissions(kept + "/org.orvanta.quickpick.json", fs::perms::all, fs::perm_options::replace);

    EXPECT_EQ(Install({platform::FromNative(ButtonFolder(home_.Root()))}), 2);
    EXPECT_FALSE(fs::exists(open + "/org.orvanta.quickpick.json"));
    EXPECT_EQ(ModeOf(open), 0777u) << "left alone";
    EXPECT_EQ(ModeOf(kept + "/org.orvanta.quickpick.json"), 0644u);
    EXPECT_TRUE(fs::exists(home_.ConfigHome() + "/mozilla/native-messaging-hosts/org.orvanta.quickpick.json"));
}

TEST_F(InstallTest, RefusesAMissingFolderAndTouchesNothing)
{
    EXPECT_EQ(Install({}), 2);
    EXPECT_EQ(Install({platform::FromNative(home_.Root() + "/no such folder")}), 2);
    std::u16string value;
    EXPECT_FALSE(VaultPaths::ReadSetupPath(value));
    EXPECT_FALSE(VaultPaths::ReadInstallDir(value));
}

} // namespace
