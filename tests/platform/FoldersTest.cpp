/*
 * Checks where the platform layer puts the documents, profile, config and favorites folders,
 * driven by HOME, the XDG variables and the user-dirs.dirs file of the temporary home. It also
 * checks the path-joining helpers and the program and tool paths. The Folders fixture writes
 * user-dirs.dirs under the config home. Several tests change environment variables partway through
 * and ask again, so each answer must come from the current environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "platform/Folders.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

using platform::FromNative;
using testing_support::TempHome;
using testing_support::WriteFile;

class Folders : public ::testing::Test {
protected:
    TempHome home;
    void UserDirs(const std::string& content) { WriteFile(home.ConfigHome() + "/user-dirs.dirs", content); }
};

TEST_F(Folders, DocumentsFolderFollowsUserDirs)
{
    struct Case {
        const char* content;
        std::string expected;
    };
    // The cases cover $HOME expansion, an absolute path whose trailing slash is dropped,
    // backslash-escaped quotes, a relative path rejected in favour of the default, and a file with
    // no documents entry at all.
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home.Home() + "/Dokumente"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"/srv/papers/\"\n", "/srv/papers"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", home.Home() + "/My \"Docs\""},
        {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", home.Documents()}, // not a valid entry: the default
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", home.Documents()},
    };
    // Every case rewrites the same file, so DocumentsFolder must read it afresh on each call for
    // the expected values to change.
    for (const auto& c : cases) {
        UserDirs(c.content);
        EXPECT_EQ(platform::DocumentsFolder(), FromNative(c.expected)) << c.content;
    }
}

TEST_F(Folders, WithoutUserDirsDocumentsIsUnderHome)
{
    EXPECT_EQ(platform::DocumentsFolder(), FromNative(home.Documents()));
    EXPECT_EQ(platform::ProfileFolder(), FromNative(home.Home()));
    // Without HOME neither folder can be derived, even though the documents folder was found a
    // moment before.
    unsetenv("HOME");
    EXPECT_EQ(platform::DocumentsFolder(), std::nullopt);
    EXPECT_EQ(platform::ProfileFolder(), std::nullopt);
}

TEST_F(Folders, ConfigFoldersFollowXdgWithDefaults)
{
    EXPECT_EQ(platform::UserConfigFolder(), FromNative(home.ConfigHome()));
    EXPECT_EQ(platform::SystemConfigFolder(), FromNative(home.SystemConfig()));
    // The first absolute entry of XDG_CONFIG_DIRS is taken; the leading relative entry is skipped.
    setenv("XDG_CONFIG_DIRS", ("relative:" + home.Root() + "/first:/second").c_str(), 1);
    EXPECT_EQ(platform::SystemConfigFolder(), FromNative(home.Root() + "/first"));
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_CONFIG_DIRS");
    // With both variables unset, the defaults are $HOME/.config and /etc/xdg.
    EXPECT_EQ(platform::UserConfigFolder(), FromNative(home.Home() + "/.config"));
    EXPECT_EQ(platform::SystemConfigFolder(), u"/etc/xdg");
}

TEST_F(Folders, FavoritesFolderIsCreatedPrivate)
{
    const std::string expected = home.DataHome() + "/orvanta/Favorites";
    // Asking for the favorites folder also creates it, as a folder with mode 0700, as the stat
    // below checks.
    EXPECT_EQ(platform::FavoritesFolder(), FromNative(expected));
    struct stat info {};
    ASSERT_EQ(stat(expected.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(platform::FavoritesFolder(), FromNative(home.Home() + "/.local/share/orvanta/Favorites"));
}

TEST(Paths, JoinAndNativePieces)
{
    EXPECT_EQ(platform::JoinPath(u"/a/b", u"c"), u"/a/b/c");
    // A trailing slash on the first piece and a leading slash on the second still give a single
    // separator, and an empty base gives the piece alone.
    EXPECT_EQ(platform::JoinPath(u"/a/b/", u"/c"), u"/a/b/c");
    EXPECT_EQ(platform::JoinPath(u"", u"c"), u"c");
    // Backslash separators become slashes, a leading one included.
    EXPECT_EQ(platform::NativePathPiece(u"Orvanta\\Orvanta.dbx"), u"Orvanta/Orvanta.dbx");
    EXPECT_EQ(platform::NativePathPiece(u"\\skin\\normalstyle\\theme.ini"), u"/skin/normalstyle/theme.ini");
}

TEST(Paths, ProgramFolderAndToolPath)
{
    const std::u16string folder = platform::ProgramFolder();
    EXPECT_EQ(folder, FromNative(ORVANTA_TEST_BIN_DIR));
    // An .exe ending is dropped from the tool name in any case of its letters; other endings stay.
    EXPECT_EQ(platform::ToolPath(u"Unlocker.exe"), folder + u"/Unlocker");
    EXPECT_EQ(platform::ToolPath(u"Keysmith.EXE"), folder + u"/Keysmith");
    EXPECT_EQ(platform::ToolPath(u"readme.txt"), folder + u"/readme.txt");
}

} // namespace
