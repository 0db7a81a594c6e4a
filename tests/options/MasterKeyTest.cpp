// The "Master Key Manager" page: the OK rule, Clear, and change and reset on real vaults, with the agent's
// session block held by another process and a stand-in logon tool.
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <thread>

#include "options/CMasterKeyDlg.h"
#include "platform/SharedBlock.h"
#include "tests/helpers/QuickKeyCosts.h"
#include "tests/options/OptionsFixture.h"

using namespace options_test;
using platform::MsgIcon;
using testing_support::ReadFile;

namespace {

namespace fs = std::filesystem;

// Eight characters; kNearMiss differs from it only in the last one, so a check of length or prefix
// alone would accept it.
constexpr const char16_t* kKey = u"abcdefgh";
constexpr const char16_t* kNearMiss = u"abcdefgX"; // the same length and all but the last character

// MK_TB as it is stored, row by row, every column as bytes.
std::vector<std::string> KeyTable(const std::string& vault)
{
    // Opened read-only and directly, bypassing the store, so the rows are compared as raw stored
    // bytes.
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open_v2(vault.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    // Ordering by NUM gives a stable row order, so whole tables can be compared as vectors.
    EXPECT_EQ(sqlite3_prepare_v2(raw, "select NUM, MK, SK from MK_TB order by NUM;", -1, &statement, nullptr),
              SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> select(statement, &sqlite3_finalize);
    std::vector<std::string> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Each row becomes "NUM|MK|SK". For example, row 0 with two null columns reads "0||",
        // because a null blob is taken as an empty string.
        std::string row = std::to_string(sqlite3_column_int(statement, 0));
        for (int column : {1, 2}) {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
            // sqlite3_column_bytes is called after sqlite3_column_blob, the order in which the
            // length matches the returned pointer.
            row += '|' +
                   std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        }
        rows.push_back(row);
    }
    return rows;
}

class MasterKeyTest : public ::testing::Test {
protected:
    // The logon tool appends each of its starts to this log, and the reset tests read it back.
    MasterKeyTest()
    {
        log_ = home_.Root() + "/starts.log";
        setenv("ORVANTA_TEST_LOG", log_.c_str(), 1);
    }
    ~MasterKeyTest() override
    {
        // Both variables are cleared, so a later test in the same process neither writes to a
        // removed log nor waits on a release file.
        unsetenv("ORVANTA_TEST_LOG");
        unsetenv("ORVANTA_TEST_HOLD");
    }

    CMasterKeyDlg& Page()
    {
        // The page is built on first use under host_, so tests that only inspect the vault never
        // create it.
        if (!page_) {
            page_ = std::make_unique<CMasterKeyDlg>();
            page_->Create(&host_);
            host_.show();
        }
        return *page_;
    }
    QLineEdit* Edit(int id) { return Page().GetDlgItemAs<QLineEdit>(id); }
    // The OK button is IDC_CHANGE; its enabled state is what the OK rule decides.
    bool OkEnabled() { return Page().GetDlgItem(CMasterKeyDlg::IDC_CHANGE)->isEnabled(); }

    // As the user types: each edit's text replaced by keystrokes.
    void Type(const QString& oldKey, const QString& newKey, const QString& confirm)
    {
        const std::pair<int, QString> edits[] = {{CMasterKeyDlg::IDC_OLD_KEY, oldKey},
                                                 {CMasterKeyDlg::IDC_NEW_KEY, newKey},
                                                 {CMasterKeyDlg::IDC_CONFIRM_KEY, confirm}};
        for (const auto& [id, text] : edits) {
            // Clearing by Backspace on a selection, rather than setText, fires the same edit
            // signals as a user would, so the OK rule is recomputed after every keystroke.
            Edit(id)->selectAll();
            QTest::keyClick(Edit(id), Qt::Key_Backspace);
            QTest::keyClicks(Edit(id), text);
        }
    }

    // A vault with the master key kKey and three sites, logged on through the session block.
    void MakeVault()
    {
        MasterKeyStore store;
        store.Open();
        // The key is created and unlocked first, so the session key is in the block before sites
        // are encrypted with it.
        ASSERT_TRUE(store.CreateMasterKey(kKey, testing_support::kQuickKeyCosts));
        ASSERT_TRUE(store.Unlock(kKey));
        SiteTable table;
        table.Open();
        // The Favorites path with a trailing separator is where the table keeps its shortcut
        // mirror.
        table.Load(platform::FavoritesFolder().value_or(u"") + platform::kPathSeparator);
        for (const char16_t* name : {u"bank", u"mail", u"shop"})
            ASSERT_TRUE(
                table.InsertEntry(name, std::u16string(u"https://") + name + u".example/", u"1", Login(u"ann", name)));
        table.Close();
    }

    static bool Unlocks(const std::u16string& key)
    {
        // A new store on each call reads the key table from disk, so the result reflects what was
        // written there.
        MasterKeyStore store;
        store.Open();
        return store.Unlock(key);
    }

    void ExpectMessage(const std::u16string& text, MsgIcon icon)
    {
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].text, text);
        EXPECT_EQ(messages_.shown[0].caption, u"Orvanta");
        EXPECT_EQ(messages_.shown[0].icon, icon);
        EXPECT_EQ(messages_.shown[0].buttons, platform::MsgButtons::Ok);
        // Clearing lets the next call again expect exactly one message.
        messages_.shown.clear();
    }

    void Change(const QString& oldKey, const QString& newKey)
    {
        // The new key goes into both new and confirm, which is what the OK rule needs.
        Type(oldKey, newKey, newKey);
        ASSERT_TRUE(OkEnabled());
        // Return in the last edit activates the default button, as the user would.
        QTest::keyClick(Edit(CMasterKeyDlg::IDC_CONFIRM_KEY), Qt::Key_Return); // the default button
    }

    testing_support::TempHome home_;
    testing_support::MessageRecorder messages_;
    std::string log_;
    QWidget host_;
    std::unique_ptr<CMasterKeyDlg> page_;
};

TEST_F(MasterKeyTest, TextsAndStartState)
{
    // The trailing space in "Clear " is part of the expected text.
    EXPECT_EQ(Page().GetDlgItemText(CMasterKeyDlg::IDC_CLEAR), u"Clear ");
    EXPECT_EQ(Page().GetDlgItemText(CMasterKeyDlg::IDC_CHANGE), u"OK");
    EXPECT_FALSE(OkEnabled());
    for (int id : {CMasterKeyDlg::IDC_OLD_KEY, CMasterKeyDlg::IDC_NEW_KEY, CMasterKeyDlg::IDC_CONFIRM_KEY})
        EXPECT_EQ(Edit(id)->echoMode(), QLineEdit::Password) << id;
}

TEST_F(MasterKeyTest, OkRule)
{
    struct Case {
        const char* oldKey;
        const char* newKey;
        const char* confirm;
        bool enabled;
    };
    // OK is enabled only when the old key is non-empty, the new key is non-empty and the confirm
    // equals the new key exactly; case and a trailing space both count, and one character in each
    // edit is enough.
    const Case cases[] = {
        {"old", "new", "new", true},   {"", "new", "new", false},   {"old", "New", "new", false},
        {"old", "", "", false},        {"old", "new", "", false},   {"o", "n", "n", true},
        {"old", "new", "new ", false}, {"old", "new", "ne", false},
    };
    for (const Case& c : cases) {
        // Every case retypes all three edits, so no case depends on the one before.
        Type(c.oldKey, c.newKey, c.confirm);
        EXPECT_EQ(OkEnabled(), c.enabled) << c.oldKey << " / " << c.newKey << " / " << c.confirm;
    }

    // Clear empties the edits, goes to the old key, and applies the rule: OK is off, and stays off for one
    // character in the old key.
    Type("old", "new", "new");
    ASSERT_TRUE(OkEnabled());
    Page().SendClicked(CMasterKeyDlg::IDC_CLEAR);
    for (int id : {CMasterKeyDlg::IDC_OLD_KEY, CMasterKeyDlg::IDC_NEW_KEY, CMasterKeyDlg::IDC_CONFIRM_KEY})
        EXPECT_TRUE(Edit(id)->text().isEmpty()) << id;
    EXPECT_EQ(Page().focusWidget(), Edit(CMasterKeyDlg::IDC_OLD_KEY));
    EXPECT_FALSE(OkEnabled());
    // An old key alone leaves new and confirm empty, so OK stays off.
    QTest::keyClicks(Edit(CMasterKeyDlg::IDC_OLD_KEY), "x");
    EXPECT_FALSE(OkEnabled());
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(MasterKeyTest, ChangeKeepsTheSessionKeyAndEverySite)
{
    // The holder runs in its own process, so the session block outlives every store this test
    // opens and closes.
    BlockHolder agent(home_.Root());
    MakeVault();
    const auto sites = Entries();
    ASSERT_EQ(sites.size(), 3u);
    const auto before = KeyTable(home_.VaultFile());
    // Two rows: row 0 is the placeholder and row 1 holds the key.
    ASSERT_EQ(before.size(), 2u);

    // The same key: sealed again under a fresh salt, and still the key.
    Change(QString::fromStdU16String(kKey), QString::fromStdU16String(kKey));
    ExpectMessage(CMasterKeyDlg::kChanged, MsgIcon::Information);
    const auto same = KeyTable(home_.VaultFile());
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[0], before[0]) << "the placeholder is untouched";
    // A fresh salt makes the stored key row differ even though the key is the same.
    EXPECT_NE(same[1], before[1]);
    EXPECT_TRUE(Unlocks(kKey));

    Change(QString::fromStdU16String(kKey), "new key");
    ExpectMessage(CMasterKeyDlg::kChanged, MsgIcon::Information);
    EXPECT_FALSE(OkEnabled()) << "the keys were used: the edits are empty";
    // Changing the key does not log the session off.
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
    const auto after = KeyTable(home_.VaultFile());
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], before[0]) << "the placeholder is untouched";
    EXPECT_NE(after[1], same[1]) << "the key row is replaced";

    // The old key fails and the new one works, while the sites still decrypt below.
    EXPECT_FALSE(Unlocks(kKey));
    EXPECT_TRUE(Unlocks(u"new key"));
    EXPECT_EQ(Entries(), sites) << "every site decrypts with the unchanged session key";

    // A wrong old key and a near miss change nothing.
    for (const char16_t* wrong : {kKey, kNearMiss, u"New key"}) {
        Change(QString::fromStdU16String(wrong), "third key");
        ExpectMessage(CMasterKeyDlg::kChangeFailed, MsgIcon::Error);
        // A refused change leaves every stored byte as it was.
        EXPECT_EQ(KeyTable(home_.VaultFile()), after);
    }
    EXPECT_TRUE(Unlocks(u"new key"));
}

// Keys that have been used leave the window, whatever the outcome; the keyboard starts again at the old key.
TEST_F(MasterKeyTest, EveryChangeEmptiesTheThreeKeysAndStartsAgainAtTheOldKey)
{
    BlockHolder agent(home_.Root());
    MakeVault();
    struct Case {
        QString oldKey, newKey;
        const char16_t* message;
    };
    const Case cases[] = {
        {QString::fromStdU16String(kKey), "second key", CMasterKeyDlg::kChanged},
        {"not the key", "third key", CMasterKeyDlg::kChangeFailed},
        {"second key", QString::fromStdU16String(kKey), CMasterKeyDlg::kChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newKey.toStdString());
        // The third case changes back to kKey, which the final check relies on.
        Change(c.oldKey, c.newKey);
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].text, c.message);
        messages_.shown.clear();
        for (int id : {CMasterKeyDlg::IDC_OLD_KEY, CMasterKeyDlg::IDC_NEW_KEY, CMasterKeyDlg::IDC_CONFIRM_KEY}) {
            EXPECT_TRUE(Edit(id)->text().isEmpty()) << id;
            // Undo must be unavailable in every edit, so no used key can be brought back.
            EXPECT_FALSE(Edit(id)->isUndoAvailable()) << id << ": no way back to the key";
        }
        EXPECT_EQ(Page().focusWidget(), Edit(CMasterKeyDlg::IDC_OLD_KEY));
        EXPECT_FALSE(OkEnabled());
    }
    EXPECT_TRUE(Unlocks(kKey));
}

TEST_F(MasterKeyTest, NearMissOfTheCurrentKeyIsRefused)
{
    BlockHolder agent(home_.Root());
    MakeVault();
    // Taken before the attempt, so the comparison shows that nothing was written.
    const auto before = KeyTable(home_.VaultFile());
    Change(QString::fromStdU16String(kNearMiss), "other");
    ExpectMessage(CMasterKeyDlg::kChangeFailed, MsgIcon::Error);
    EXPECT_EQ(KeyTable(home_.VaultFile()), before);
    EXPECT_TRUE(Unlocks(kKey));
}

// No tray agent: the new key is stored all the same, and the user is told it is the key of the next logon.
TEST_F(MasterKeyTest, ChangeWithoutAgentIsStoredAndSaidSo)
{
    std::vector<std::array<std::u16string, 4>> sites;
    {
        // Ending this scope kills the holder, so its block is gone before the change is made.
        BlockHolder agent(home_.Root());
        MakeVault();
        sites = Entries();
    }
    ASSERT_FALSE(SessionKeyMapping::IsLoggedOn());
    Change(QString::fromStdU16String(kKey), "new key");
    ExpectMessage(CMasterKeyDlg::kChangedForNextLogon, MsgIcon::Information);

    // A new holder is started after the change and before the unlock with the new key and the
    // reading of the sites.
    BlockHolder agent(home_.Root());
    EXPECT_FALSE(Unlocks(kKey));
    EXPECT_TRUE(Unlocks(u"new key"));
    EXPECT_EQ(Entries(), sites);
}

TEST_F(MasterKeyTest, ResetAnsweredNoChangesNothing)
{
    BlockHolder agent(home_.Root());
    MakeVault();
    const auto before = KeyTable(home_.VaultFile());
    // The recorder answers the confirmation question with No.
    messages_.answer = platform::IDNO;
    Page().SendClicked(CMasterKeyDlg::IDC_RESET);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, u"Are you sure to do this?");
    EXPECT_EQ(messages_.shown[0].caption, u"Orvanta");
    EXPECT_EQ(messages_.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages_.shown[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(KeyTable(home_.VaultFile()), before);
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
    // Answering No must not start the logon tool at all.
    EXPECT_TRUE(ReadFile(log_).empty()) << "no logon tool";
}

TEST_F(MasterKeyTest, ResetWipesTheVaultAndWaitsForTheLogonTool)
{
    BlockHolder agent(home_.Root());
    MakeVault();
    const std::string favorites = ShortcutFolder();
    ASSERT_TRUE(fs::exists(favorites + "/bank.url"));
    fs::create_directories(favorites + "/Links");
    testing_support::WriteFile(favorites + "/Links/keep.url", "[InternetShortcut]\r\n");
    testing_support::WriteFile(favorites + "/other.url", "[InternetShortcut]\r\n");
    {
        // Every byte of the block set, to see that all 1,024 are cleared.
        const auto block = platform::SharedBlock::Open(SessionKeyMapping::kName, SessionKeyMapping::kSize);
        ASSERT_TRUE(block);
        // Filling every byte with a non-zero pattern makes any byte left uncleared show up in the
        // count below.
        std::memset(block->data(), 0xA5, block->size());
    }

    // The stand-in logon tool stays until released: the page must still be waiting for it then.
    const std::string release = home_.Root() + "/release";
    // While this variable names a file, the logon tool waits until that file exists and logs
    // "released" when it ends.
    setenv("ORVANTA_TEST_HOLD", release.c_str(), 1);
    std::atomic<bool> started{false};
    std::thread releaser([&] {
        // The release file is written whether or not the start was seen in time; started records
        // which.
        started = testing_support::WaitFor([&] { return ReadFile(log_).find("Unlocker\n") != std::string::npos; });
        testing_support::WriteFile(release, "");
    });
    messages_.answer = platform::IDYES;
    // The click returns only once the logon tool has exited, which needs the thread to write the
    // release file.
    Page().SendClicked(CMasterKeyDlg::IDC_RESET);
    // Joined before the checks, so started and the log are final.
    releaser.join();
    EXPECT_TRUE(started);
    EXPECT_EQ(ReadFile(log_), "Unlocker\nUnlocker released\n") << "started once, and awaited";
    // The only message is the Yes/No question itself.
    ASSERT_EQ(messages_.shown.size(), 1u) << "no message after the question";

    EXPECT_TRUE(KeyTable(home_.VaultFile()).empty());
    EXPECT_TRUE(Entries().empty());
    EXPECT_FALSE(fs::exists(favorites + "/bank.url"));
    EXPECT_FALSE(fs::exists(favorites + "/other.url"));
    EXPECT_TRUE(fs::exists(favorites + "/Links/keep.url")) << "sub-folders are kept";
    const auto block = platform::SharedBlock::Open(SessionKeyMapping::kName, SessionKeyMapping::kSize);
    ASSERT_TRUE(block);
    // 1024 zero bytes means every byte of the block was cleared, given the block's size.
    EXPECT_EQ(std::count(block->data(), block->data() + block->size(), 0), 1024);
}

TEST_F(MasterKeyTest, ResetWithoutAgentStillWipesTheData)
{
    {
        BlockHolder agent(home_.Root());
        MakeVault();
    }
    messages_.answer = platform::IDYES;
    Page().SendClicked(CMasterKeyDlg::IDC_RESET);
    EXPECT_TRUE(KeyTable(home_.VaultFile()).empty());
    {
        SiteTable table;
        table.Open();
        // An empty path loads the table without a shortcut folder; only the row count is checked.
        table.Load(u"");
        EXPECT_EQ(table.Count(), 0u);
    }
    EXPECT_FALSE(fs::exists(ShortcutFolder() + "/bank.url"));
    // One start and no "released" line, because the hold variable is not set in this test, so the
    // tool does not wait.
    EXPECT_EQ(ReadFile(log_), "Unlocker\n");
}

} // namespace
