#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/VaultPaths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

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

TEST_F(InstallTest, RefusesAMissingFolderAndTouchesNothing)
{
    EXPECT_EQ(Install({}), 2);
    EXPECT_EQ(Install({platform::FromNative(home_.Root() + "/no such folder")}), 2);
    std::u16string value;
    EXPECT_FALSE(VaultPaths::ReadSetupPath(value));
    EXPECT_FALSE(VaultPaths::ReadInstallDir(value));
}

} // namespace
