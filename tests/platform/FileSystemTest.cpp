/*
 * Checks the platform file-system layer inside a temporary home: what kind a path is, listing and
 * removing entries, creating plain and private folders, resolving canonical folders, and reading
 * and writing whole files. Each test builds its fixtures with raw POSIX calls on native paths
 * (Native). It then calls the layer with UTF-16 paths for the same names (At) and checks the
 * results, often against permission bits read with lstat. Links point at real content, so a test
 * can tell whether a call acted on the link or on its target.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

using platform::PathKind;

class FileSystemTest : public testing::Test {
protected:
    // At and Native name the same entry under the temporary root: one as the UTF-16 path the layer
    // takes, the other as the native string the POSIX fixture calls take.
    std::u16string At(const std::string& name) const { return platform::FromNative(home_.Root() + "/" + name); }
    std::string Native(const std::string& name) const { return home_.Root() + "/" + name; }
    // Uses lstat, so a link reports its own mode. Keeps only the permission and special bits
    // (07777) and gives 0 when the path cannot be examined; no mode these tests expect equals 0.
    static mode_t ModeOf(const std::string& path)
    {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    testing_support::TempHome home_;
};

TEST_F(FileSystemTest, KindsAreThoseOfThePathItselfNeverOfALinksTarget)
{
    testing_support::WriteFile(Native("dir/file"), "x");
    // The link leads to a folder, so KindOf must report Other for it to show that the link itself
    // is classified, not its target.
    ASSERT_EQ(::symlink(Native("dir").c_str(), Native("link").c_str()), 0);
    ASSERT_EQ(::mkfifo(Native("fifo").c_str(), 0600), 0);
    EXPECT_EQ(platform::KindOf(At("dir")), PathKind::Folder);
    EXPECT_EQ(platform::KindOf(At("dir/file")), PathKind::File);
    EXPECT_EQ(platform::KindOf(At("link")), PathKind::Other);
    EXPECT_EQ(platform::KindOf(At("fifo")), PathKind::Other);
    EXPECT_EQ(platform::KindOf(At("missing")), PathKind::Missing);
    // A path that runs through a regular file counts as Missing, the same as one that does not
    // exist.
    EXPECT_EQ(platform::KindOf(At("dir/file/below")), PathKind::Missing);
    EXPECT_EQ(platform::MaxFileNameBytes(), 255u);
}

TEST_F(FileSystemTest, ListsAndRemovesWithoutFollowingLinks)
{
    testing_support::WriteFile(Native("dir/a.url"), "a");
    testing_support::WriteFile(Native("dir/\u00e9.url"), "b");
    testing_support::WriteFile(Native("elsewhere/keep"), "k");
    // The link inside dir leads to a file outside it, so removing the link can be checked against
    // the target's survival.
    ASSERT_EQ(::symlink(Native("elsewhere/keep").c_str(), Native("dir/link").c_str()), 0);
    auto names = platform::ListFolder(At("dir"));
    ASSERT_TRUE(names);
    // ListFolder promises no order, so the names are sorted before comparing. The expected list
    // holds no "." or ".." entries, and é.url sorts last because é (0xE9) lies above ASCII.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::u16string>{u"a.url", u"link", u"\u00e9.url"}));
    EXPECT_FALSE(platform::ListFolder(At("missing")));
    // Listing fails both for a missing path and for a regular file.
    EXPECT_FALSE(platform::ListFolder(At("dir/a.url")));

    EXPECT_TRUE(platform::RemovePath(At("dir/link")));
    EXPECT_EQ(testing_support::ReadFile(Native("elsewhere/keep")), "k") << "the link went, not its target";
    EXPECT_TRUE(platform::RemovePath(At("dir/a.url")));
    // Removing a path that is already gone still reports success.
    EXPECT_TRUE(platform::RemovePath(At("dir/a.url"))) << "nothing there is what was asked";
    EXPECT_FALSE(platform::RemovePath(At("elsewhere"))) << "a folder with content stays";
    // Only é.url remains: link and a.url are gone, and the refused removal of elsewhere touched
    // nothing in dir.
    EXPECT_EQ(platform::ListFolder(At("dir"))->size(), 1u);
}

TEST_F(FileSystemTest, FoldersPlainAndPrivate)
{
    EXPECT_TRUE(platform::CreateFolder(At("one")));
    EXPECT_TRUE(platform::CreateFolder(At("one"))) << "already there";
    // CreateFolder makes one level only, whereas CreatePrivateFolder below builds a/b/c in one
    // call.
    EXPECT_FALSE(platform::CreateFolder(At("missing/two"))) << "one level only";
    testing_support::WriteFile(Native("file"), "");
    EXPECT_FALSE(platform::CreateFolder(At("file")));

    // mkdir's mode is filtered by the umask, so chmod sets exactly 0755 before the check that
    // CreatePrivateFolder narrows an existing folder to 0700.
    ASSERT_EQ(::mkdir(Native("open").c_str(), 0755), 0);
    ::chmod(Native("open").c_str(), 0755);
    EXPECT_TRUE(platform::CreatePrivateFolder(At("open")));
    EXPECT_EQ(ModeOf(Native("open")), 0700u) << "an existing folder is made private too";
    EXPECT_TRUE(platform::CreatePrivateFolder(At("a/b/c")));
    EXPECT_EQ(ModeOf(Native("a/b/c")), 0700u);
    EXPECT_FALSE(platform::CreatePrivateFolder(At("file/below")));
}

TEST_F(FileSystemTest, CanonicalFoldersResolveLinksAndDots)
{
    ASSERT_TRUE(platform::CreatePrivateFolder(At("real/inner")));
    ASSERT_EQ(::symlink(Native("real").c_str(), Native("link").c_str()), 0);
    // realpath also resolves the temporary root itself, so the expected value holds even when the
    // root lies under a link.
    char* resolved = ::realpath(Native("real/inner").c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    const std::u16string expected = platform::FromNative(resolved);
    ::free(resolved);
    // The path goes through the link and through a "./" and an "inner/.." pair; all of them must
    // resolve to the one real folder.
    EXPECT_EQ(platform::CanonicalFolder(At("link/./inner/../inner")), expected);
    testing_support::WriteFile(Native("file"), "");
    EXPECT_FALSE(platform::CanonicalFolder(At("file")));
    EXPECT_FALSE(platform::CanonicalFolder(At("missing")));
}

TEST_F(FileSystemTest, WholeFilesReadAndReplaced)
{
    // Built with an explicit length of nine, so the embedded zero byte and the CR LF survive.
    const std::string bytes("one\0two\r\n", 9);
    EXPECT_TRUE(platform::WriteWholeFile(At("new.orva"), bytes));
    EXPECT_EQ(platform::ReadWholeFile(At("new.orva")), bytes);
    EXPECT_EQ(ModeOf(Native("new.orva")), 0600u) << "a new file is the owner's alone";

    testing_support::WriteFile(Native("shared.orva"), "old content that is longer");
    ::chmod(Native("shared.orva").c_str(), 0640);
    // Replacing a longer file with shorter content must leave no tail of the old bytes, and the
    // file's 0640 mode must stay.
    EXPECT_TRUE(platform::WriteWholeFile(At("shared.orva"), "new"));
    EXPECT_EQ(platform::ReadWholeFile(At("shared.orva")), "new");
    EXPECT_EQ(ModeOf(Native("shared.orva")), 0640u);

    EXPECT_FALSE(platform::ReadWholeFile(At("missing")));
    EXPECT_FALSE(platform::WriteWholeFile(At("missing/file"), "x"));
    // A file that does not exist reads as nullopt, while an existing empty file reads as an empty
    // string, so the two cases can be told apart.
    EXPECT_EQ(platform::ReadWholeFile(At("empty")), std::nullopt);
    EXPECT_TRUE(platform::WriteWholeFile(At("empty"), ""));
    EXPECT_EQ(platform::ReadWholeFile(At("empty")), "");
}

} // namespace
