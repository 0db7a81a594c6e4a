/*
 * Tests CFavorite and the free functions beside it on a temporary favorites root set through
 * SetShortcutRoot. The cases cover the four-line shortcut file and its icon path taken from the
 * InstallDir registry value. They cover the folder resolved with or without a trailing separator,
 * refusal of every operation when no root is set, and names that are not one plain file name.
 * Other cases show that files, links, hard links and FIFOs standing where the folder or a shortcut
 * belongs are replaced or refused, never written through. Snapshot records a whole tree so a test
 * can show nothing outside the intended path changed.
 */
#include "core/Favorite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>

#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

namespace fs = std::filesystem;
using SSO_SHELL_WRAPPER::CFavorite;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Every file, folder and link under a folder, with contents and link targets, to show what an operation touched.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> result;
    // recursive_directory_iterator does not descend into directory symlinks by default, so a
    // linked folder appears once as a link and its target's contents are not listed.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto key = entry.path().lexically_relative(root).string();
        // The link check comes first because is_directory and is_regular_file follow links.
        if (entry.is_symlink())
            result[key] = "link:" + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            result[key] = "folder";
        else
            result[key] = "file:" + ReadFile(entry.path().string());
    }
    return result;
}

class FavoriteTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(favorites_);
        // The root is given here with a trailing separator; the next test shows that leaving it
        // off gives the same folder.
        SetShortcutRoot(platform::FromNative(favorites_.string() + "/"));
    }
    // Clearing the root leaves no root set for whatever runs next.
    void TearDown() override { SetShortcutRoot(u""); }

    std::string Folder() const { return (favorites_ / "Orvanta").string(); }
    std::string Shortcut(const std::string& name) const { return Folder() + "/" + name + ".url"; }

    testing_support::TempHome home_;
    fs::path favorites_ = fs::path(home_.Root()) / "Favorites";
    CFavorite favorite_{std::u16string(ShortcutFolderName)};
};

TEST_F(FavoriteTest, WritesTheFourLinesWithTheInstallationIcon)
{
    // With no InstallDir value, the icon path is just /icon/fav.ico.
    ASSERT_TRUE(favorite_.AddShortcut(u"abc", u"https://example.org/login?39538"));
    EXPECT_EQ(ReadFile(Shortcut("abc")), "[InternetShortcut]\r\n"
                                         "URL=https://example.org/login?39538\r\n"
                                         "IconIndex=0\r\n"
                                         "IconFile=/icon/fav.ico\r\n");

    // Setting InstallDir makes the icon path start with that folder, and both the path and the URL
    // are written in UTF-8, with é becoming the bytes C3 A9.
    ASSERT_TRUE(platform::RegSetValue(platform::Hive::LocalMachine, u"Software\\Orvanta", u"InstallDir",
                                      platform::RegValue::String(u"/opt/Orvanta \u00e9")));
    ASSERT_TRUE(favorite_.AddShortcut(u"abc", u"https://example.org/?\u00e9"));
    EXPECT_EQ(ReadFile(Shortcut("abc")), "[InternetShortcut]\r\n"
                                         "URL=https://example.org/?\xc3\xa9\r\n"
                                         "IconIndex=0\r\n"
                                         "IconFile=/opt/Orvanta \xc3\xa9/icon/fav.ico\r\n");
}

TEST_F(FavoriteTest, RootWithOrWithoutTrailingSeparatorGivesTheSameFolder)
{
    for (const std::string& root : {favorites_.string(), favorites_.string() + "/"}) {
        SetShortcutRoot(platform::FromNative(root));
        std::u16string folder;
        // GetFolder returns the shortcut folder with a trailing separator and creates it, as the
        // is_directory check confirms.
        ASSERT_TRUE(favorite_.GetFolder(CFavorite::kFavoritesFolderId, folder));
        EXPECT_EQ(folder, platform::FromNative(Folder() + "/")) << root;
        EXPECT_TRUE(fs::is_directory(Folder()));
    }
}

TEST_F(FavoriteTest, WithoutRootNothingIsWrittenOrRemoved)
{
    SetShortcutRoot(u"");
    std::u16string folder = u"unchanged";
    // Without a root, GetFolder fails and leaves its output argument untouched.
    EXPECT_FALSE(favorite_.GetFolder(CFavorite::kFavoritesFolderId, folder));
    EXPECT_EQ(folder, u"unchanged");
    EXPECT_FALSE(favorite_.AddShortcut(u"abc", u"u?1"));
    EXPECT_FALSE(favorite_.RemoveAllShortcuts());
    EXPECT_TRUE(fs::is_empty(favorites_));
}

TEST_F(FavoriteTest, WhatStandsWhereTheFolderBelongsIsReplacedNotFollowed)
{
    const fs::path elsewhere = fs::path(home_.Root()) / "elsewhere";
    fs::create_directories(elsewhere);
    WriteFile((elsewhere / "keep.url").string(), "keep");
    const auto before = Snapshot(elsewhere);

    // A plain file standing at the folder's path is replaced by a real folder.
    WriteFile(Folder(), "a file");
    ASSERT_TRUE(favorite_.AddShortcut(u"abc", u"u?1"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(Folder())));
    EXPECT_TRUE(fs::is_regular_file(Shortcut("abc")));

    fs::remove_all(Folder());
    // A directory symlink at that path is replaced as well; symlink_status checks the path itself
    // rather than the link's target, and the unchanged snapshot of elsewhere shows nothing went
    // through the link.
    fs::create_directory_symlink(elsewhere, Folder());
    ASSERT_TRUE(favorite_.AddShortcut(u"abc", u"u?1"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(Folder())));
    EXPECT_TRUE(fs::is_regular_file(Shortcut("abc")));
    EXPECT_TRUE(favorite_.RemoveAllShortcuts());
    EXPECT_EQ(Snapshot(elsewhere), before);
}

TEST_F(FavoriteTest, RemoveAllKeepsSubFoldersAndRemovesEverythingElse)
{
    const fs::path elsewhere = fs::path(home_.Root()) / "elsewhere";
    WriteFile((elsewhere / "target.txt").string(), "keep");
    ASSERT_TRUE(favorite_.AddShortcut(u"abc", u"u?1"));
    // Besides the shortcut, the folder gets a file without the .url extension, a sub-folder
    // holding a .url file, a symlink to a file named like a shortcut, and a symlink to a folder.
    WriteFile(Folder() + "/notes.txt", "not a shortcut");
    WriteFile(Folder() + "/sub/inner.url", "inner");
    fs::create_symlink(elsewhere / "target.txt", Folder() + "/file-link.url");
    fs::create_directory_symlink(elsewhere, Folder() + "/folder-link");
    const auto before = Snapshot(elsewhere);

    EXPECT_TRUE(favorite_.RemoveAllShortcuts());
    // Only the real sub-folder and its contents survive, while top-level files and both links are
    // gone and the links' targets are untouched.
    EXPECT_EQ(Snapshot(Folder()),
              (std::map<std::string, std::string>{{"sub", "folder"}, {"sub/inner.url", "file:inner"}}));
    EXPECT_EQ(Snapshot(elsewhere), before);
}

TEST_F(FavoriteTest, RemoveShortcutRemovesOnlyThatFile)
{
    ASSERT_TRUE(favorite_.AddShortcut(u"abc", u"u?1"));
    ASSERT_TRUE(favorite_.AddShortcut(u"abd", u"u?2"));
    EXPECT_TRUE(favorite_.RemoveShortcut(u"abc"));
    // Removing a shortcut that no longer exists still reports success.
    EXPECT_TRUE(favorite_.RemoveShortcut(u"abc"));
    EXPECT_FALSE(fs::exists(Shortcut("abc")));
    EXPECT_TRUE(fs::exists(Shortcut("abd")));
}

TEST_F(FavoriteTest, NamesThatAreNotOnePlainFileNameTouchNothing)
{
    std::u16string folder;
    ASSERT_TRUE(favorite_.GetFolder(CFavorite::kFavoritesFolderId, folder));
    // Targets that the names below would reach if they steered the path.
    WriteFile(favorites_.string() + "/x.url", "outside");
    WriteFile(Folder() + "/a/b.url", "inside a sub-folder");
    WriteFile(Folder() + "/...url", "dots");
    WriteFile(Folder() + "/a.url", "prefix");
    // The snapshot covers the whole home, so any write or removal anywhere under it would show.
    const auto before = Snapshot(home_.Root());

    // Each name is empty, a dot name, holds a separator or NUL, has no UTF-8 form, or makes a file
    // name over 255 bytes. Each must fail to add and must leave the tree unchanged when removed.
    const std::u16string names[] = {
        u"",
        u".",
        u"..",
        u"../x",
        u"a/b",
        u"/x",
        std::u16string(u"a\0b", 3),
        u"a\xd800",                     // a lone surrogate has no UTF-8 form
        std::u16string(252, u'n'),      // 256 bytes with ".url"
        std::u16string(126, u'\u00e9'), // 252 bytes in UTF-8, 256 with ".url"
    };
    for (const auto& name : names) {
        EXPECT_FALSE(favorite_.AddShortcut(name, u"https://evil.example/")) << platform::ToAnsi(name);
        favorite_.RemoveShortcut(name);
        EXPECT_EQ(Snapshot(home_.Root()), before) << platform::ToAnsi(name);
    }

    // 251 characters plus .url make 255 bytes, which is accepted.
    EXPECT_TRUE(favorite_.AddShortcut(std::u16string(251, u'n'), u"u?1"));
    // "\" is an ordinary character here, not a separator.
    ASSERT_TRUE(favorite_.AddShortcut(u"a\\b", u"u?1"));
    EXPECT_TRUE(fs::is_regular_file(Folder() + "/a\\b.url"));
}

TEST_F(FavoriteTest, LinksNamedLikeAnEntryAreReplacedNeverWrittenThrough)
{
    const std::string target = home_.Root() + "/target.txt";
    WriteFile(target, "keep");
    std::u16string folder;
    ASSERT_TRUE(favorite_.GetFolder(CFavorite::kFavoritesFolderId, folder));

    fs::create_symlink(target, Shortcut("abc"));
    // WriteUrlFile alone refuses a path that is a symlink, while AddShortcut replaces the link
    // with a regular file.
    EXPECT_FALSE(WriteUrlFile(platform::FromNative(Shortcut("abc")), u"u?1"));
    ASSERT_TRUE(favorite_.AddShortcut(u"abc", u"u?1"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Shortcut("abc"))));

    fs::remove(Shortcut("abc"));
    fs::create_symlink(target, Shortcut("abc"));
    // RemoveShortcut deletes the link itself, not its target.
    EXPECT_TRUE(favorite_.RemoveShortcut(u"abc"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Shortcut("abc"))));

    fs::create_hard_link(target, Shortcut("abc"));
    EXPECT_FALSE(WriteUrlFile(platform::FromNative(Shortcut("abc")), u"u?1"));
    ASSERT_TRUE(favorite_.AddShortcut(u"abc", u"u?1"));
    // A link count back at 1 shows the shared entry was replaced by a new file rather than written
    // into.
    EXPECT_EQ(fs::hard_link_count(target), 1u);

    ASSERT_EQ(mkfifo(Shortcut("fifo").c_str(), 0600), 0);
    // A FIFO is refused too, and after all three cases the target file still holds keep.
    EXPECT_FALSE(WriteUrlFile(platform::FromNative(Shortcut("fifo")), u"u?1"));
    EXPECT_EQ(ReadFile(target), "keep");
}

TEST_F(FavoriteTest, RemoveFileIfPresentRemovesOnlyEmptyFolders)
{
    // A path that does not exist counts as removed; a folder with contents is kept and reported as
    // a failure, while an empty folder is removed.
    EXPECT_TRUE(RemoveFileIfPresent(platform::FromNative(home_.Root() + "/missing")));
    WriteFile(home_.Root() + "/full/file", "x");
    EXPECT_FALSE(RemoveFileIfPresent(platform::FromNative(home_.Root() + "/full")));
    EXPECT_TRUE(fs::exists(home_.Root() + "/full/file"));
    fs::create_directories(home_.Root() + "/empty");
    EXPECT_TRUE(RemoveFileIfPresent(platform::FromNative(home_.Root() + "/empty")));
    EXPECT_FALSE(fs::exists(home_.Root() + "/empty"));
}

} // namespace
