/*
 * Drives the Ledger editor end to end through Qt. Each test starts from a temporary home holding a
 * master key and a published session key, fills the site table, then runs
 * CLedgerApp::InitInstance. A callback registered with WhenShown acts inside the dialog and closes
 * it. MessageRecorder captures every message box, and its answer field chooses the reply to
 * questions. After the window closes, the tests read the vault, the registry and the Favorites
 * shortcuts directly to see what the editor stored, deleted or left alone, including after
 * SessionKeyMapping::Clear acts as a log-off.
 */
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

#include "OrvantaVersion.h"
#include "core/DatabaseError.h"
#include "core/DbCommand.h"
#include "core/FieldList.h"
#include "core/MasterKeyStore.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "core/VaultPaths.h"
#include "editor/CAboutDlg.h"
#include "editor/CLedgerApp.h"
#include "editor/CLedgerDlg.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/helpers/DialogDriver.h"
#include "tests/helpers/QuickKeyCosts.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"
#include "ui/VividTree.h"

using testing_support::MessageRecorder;
using testing_support::WhenShown;

namespace {

using Names = std::vector<std::u16string>;
// The same key is unlocked again after a log-off in ModifyAfterLogOffFailsAndChangesNothing, so
// Stored can read the vault.
constexpr const char16_t* kMasterKey = u"ledger test key";

// The user name follows the "text", "login" entries and the password follows the "password",
// "pass" entries.
FieldList Login(const std::u16string& user, const std::u16string& password)
{
    return {u"text", u"login", user, u"password", u"pass", password, u"submit", u"go", u"Sign in"};
}

class LedgerTest : public testing::Test {
protected:
    // block_ is created before SetUp runs, so Unlock has a mapping to publish the session key
    // into. The log path in ORVANTA_TEST_LOG receives the names of the tools the app starts; the
    // logon test reads it back.
    void SetUp() override
    {
        ASSERT_TRUE(block_);
        MasterKeyStore store;
        store.Open();
        ASSERT_TRUE(store.CreateMasterKey(kMasterKey, testing_support::kQuickKeyCosts));
        ASSERT_TRUE(store.Unlock(kMasterKey)) << "the session key is published as the logon tool does";
        store.Close();
        log_ = home_.Root() + "/starts.log";
        setenv("ORVANTA_TEST_LOG", log_.c_str(), 1);
    }
    void TearDown() override { unsetenv("ORVANTA_TEST_LOG"); }

    // Sites as an import stores them: user "<name>-user", password "<name>-pw".
    static void AddSites(const Names& names)
    {
        SiteTable table;
        table.Open();
        // The order of names is kept, and the tree tests rely on it: sites inserted b, c, a are
        // listed c, b, a.
        for (const auto& name : names)
            ASSERT_TRUE(table.InsertEntry(name, u"https://" + name + u".example/login", u"1",
                                          Login(name + u"-user", name + u"-pw")));
        table.Close();
    }

    // The user name and password the vault holds for a site, read from outside the editor.
    static std::optional<std::pair<std::u16string, std::u16string>> Stored(const std::u16string& name)
    {
        // A separate SiteTable bypasses the editor's cache. The result is nullopt when the site is
        // missing or its credentials cannot be read.
        SiteTable table;
        table.Open();
        table.Load(u"");
        const int index = table.IndexOf(name);
        std::u16string found, user, password;
        if (index < 0 || !table.GetCredentials(index, found, user, password))
            return std::nullopt;
        return std::make_pair(user, password);
    }

    std::string Shortcut(const std::string& name) const
    {
        // Each site has a .url shortcut in Favorites/Orvanta; deleting a site removes it.
        return platform::ToNative(*platform::FavoritesFolder()) + "/Orvanta/" + name + ".url";
    }

    // Runs the editor as its program does; `action` acts in the window and closes it.
    int Run(std::function<void(CLedgerDlg&)> action)
    {
        // The callback is registered first because InitInstance returns only after the window
        // closes. If the action leaves the window open, Cancel closes it. shown proves the window
        // appeared at all.
        bool shown = false;
        WhenShown<CLedgerDlg>([&shown, action = std::move(action)](CLedgerDlg& dlg) {
            shown = true;
            action(dlg);
            if (dlg.isVisible())
                dlg.SendClicked(ui::IDCANCEL);
        });
        CLedgerApp app;
        app.InitInstance();
        EXPECT_TRUE(shown);
        return app.ExitCode();
    }

    static Names Listed(const CLedgerDlg& dlg)
    {
        Names names;
        const ui::VividTree& tree = dlg.Tree();
        // Only the root's children are walked, so the root item itself is never listed.
        for (ui::HTREEITEM item = tree.GetChildItem(dlg.RootItem()); item; item = tree.GetNextSiblingItem(item))
            names.push_back(tree.GetItemText(item));
        return names;
    }

    static void Select(CLedgerDlg& dlg, const std::u16string& name)
    {
        ui::VividTree& tree = dlg.Tree();
        // Matches the first child with that text and never the root, so a site named like the root
        // is still reached through its own item.
        for (ui::HTREEITEM item = tree.GetChildItem(dlg.RootItem()); item; item = tree.GetNextSiblingItem(item))
            if (tree.GetItemText(item) == name) {
                ASSERT_TRUE(tree.SelectItem(item));
                return;
            }
        FAIL() << "no item " << platform::ToNative(name);
    }

    static QLineEdit* Edit(CLedgerDlg& dlg, int id) { return dlg.GetDlgItemAs<QLineEdit>(id); }
    // Keys are sent rather than setText, so the box sees typing. Modify treats typed text
    // differently from text filled by a selection.
    static void Type(CLedgerDlg& dlg, int id, const QString& text)
    {
        Edit(dlg, id)->clear();
        QTest::keyClicks(Edit(dlg, id), text);
    }

    // Checks only the most recent message, which must carry the caption "Orvanta" and be owned by
    // the dialog.
    void ExpectMessage(const std::u16string& text, platform::MsgIcon icon, const CLedgerDlg& dlg)
    {
        ASSERT_FALSE(messages_.shown.empty());
        const auto& message = messages_.shown.back();
        EXPECT_EQ(message.text, text);
        EXPECT_EQ(message.caption, u"Orvanta");
        EXPECT_EQ(message.icon, icon);
        EXPECT_EQ(message.owner, static_cast<const QWidget*>(&dlg));
    }

    testing_support::TempHome home_;
    // Clear on this mapping is the log-off the tests trigger.
    SessionKeyMapping::Handle block_ = SessionKeyMapping::Create();
    MessageRecorder messages_;
    std::string log_;
};

TEST_F(LedgerTest, TreeListsTheCacheInReverseAndModifiedSitesMoveToTheTopAfterADelete)
{
    AddSites({u"b", u"c", u"a"});
    Run([this](CLedgerDlg& dlg) {
        const ui::VividTree& tree = dlg.Tree();
        ASSERT_EQ(tree.GetRootItem(), dlg.RootItem());
        EXPECT_EQ(tree.GetItemText(dlg.RootItem()), u"Orvanta");
        EXPECT_TRUE(dlg.RootItem()->isExpanded());
        EXPECT_EQ(tree.GetNextSiblingItem(dlg.RootItem()), nullptr) << "one top-level item";
        EXPECT_EQ(Listed(dlg), (Names{u"c", u"b", u"a"}));
        EXPECT_FALSE(dlg.RootItem()->child(0)->icon(0).isNull()) << "the site icon before every item";

        Select(dlg, u"a");
        Type(dlg, CLedgerDlg::IDC_USERNAME, "alice");
        Type(dlg, CLedgerDlg::IDC_PASSWORD, "new secret");
        // The modify moves a to the end of the cache but leaves the tree alone. The delete then
        // rebuilds the tree from cache b, a, listed in reverse as a, b.
        dlg.SendClicked(CLedgerDlg::IDC_MODIFY);
        ExpectMessage(u"Modify Data successful", platform::MsgIcon::Information, dlg);
        EXPECT_EQ(Listed(dlg), (Names{u"c", u"b", u"a"})) << "the tree is not rebuilt by a modify";
        EXPECT_EQ(dlg.Cache().back().name, u"a");

        ASSERT_TRUE(std::filesystem::exists(Shortcut("c")));
        Select(dlg, u"c");
        // The delete question is answered Yes, which gives three messages: modified, the question,
        // and deleted.
        messages_.answer = platform::IDYES;
        dlg.SendClicked(CLedgerDlg::IDC_DELETE);
        ExpectMessage(u"Delete Data successful!", platform::MsgIcon::Information, dlg);
        EXPECT_EQ(Listed(dlg), (Names{u"a", u"b"}));
        EXPECT_EQ(messages_.shown.size(), 3u) << "modified, the delete question, deleted";
    });
    EXPECT_EQ(Stored(u"a"), std::make_pair(std::u16string(u"alice"), std::u16string(u"new secret")));
    EXPECT_EQ(Stored(u"b"), std::make_pair(std::u16string(u"b-user"), std::u16string(u"b-pw")));
    EXPECT_EQ(Stored(u"c"), std::nullopt);
    // Only the deleted site's shortcut is removed; the modified site keeps its own.
    EXPECT_FALSE(std::filesystem::exists(Shortcut("c")));
    EXPECT_TRUE(std::filesystem::exists(Shortcut("a")));
}

// A log-off while the editor is open (from the tray menu or the command line) reaches the window: the values it
// holds are wiped from its cache and boxes, and Delete and Modify change nothing.
TEST_F(LedgerTest, ALogOffEmptiesTheWindowAndRefusesChanges)
{
    AddSites({u"a", u"b"});
    // Passwords in clear make the selection fill the password box, so the wipe can be seen.
    ASSERT_TRUE(VaultPaths::WriteAppPwdMode(CLedgerDlg::kPasswordsInClear));
    Run([this](CLedgerDlg& dlg) {
        Select(dlg, u"a");
        ASSERT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->text(), "a-pw");
        ASSERT_TRUE(SessionKeyMapping::Clear());
        // The log-off reaches the window through events, so they are pumped in 50 ms slices until
        // the cache is empty or kWaitLimit passes.
        EXPECT_TRUE(testing_support::WaitFor([&] { return dlg.Cache().empty(); }, testing_support::kWaitLimit,
                                             [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }));
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_USERNAME)->text(), "");
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->text(), "");
        EXPECT_EQ(Listed(dlg), (Names{u"b", u"a"})) << "the names stay";

        Select(dlg, u"b");
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->text(), "");
        messages_.answer = platform::IDYES; // the question before a delete is answered Yes
        dlg.SendClicked(CLedgerDlg::IDC_DELETE);
        ASSERT_FALSE(messages_.shown.empty());
        EXPECT_EQ(messages_.shown.back().text, u"Delete Data failure!");
        Type(dlg, CLedgerDlg::IDC_USERNAME, "mallory");
        Type(dlg, CLedgerDlg::IDC_PASSWORD, "taken over");
        dlg.SendClicked(CLedgerDlg::IDC_MODIFY);
        EXPECT_EQ(messages_.shown.back().text, u"Modify Data failure");
    });
    // Both sites are still in the table after the refused delete and modify, and b's shortcut
    // remains.
    SiteTable table;
    table.Open();
    table.LoadForReading(u"");
    EXPECT_EQ(table.Count(), 2u);
    EXPECT_TRUE(std::filesystem::exists(Shortcut("b")));
}

TEST_F(LedgerTest, SelectionFillsThePasswordOnlyOnceADisplayModeWasChosen)
{
    struct Case {
        std::optional<std::uint32_t> mode;
        QString password;
        bool checked;
        QLineEdit::EchoMode echo;
    };
    // Without a stored mode the password is not filled. Mode 1 shows it in clear. Mode 2 and any
    // other value, such as 7, mask it and check the star box.
    const Case cases[] = {
        {std::nullopt, "", false, QLineEdit::Normal},
        {1, "a-pw", false, QLineEdit::Normal},
        {2, "a-pw", true, QLineEdit::Password},
        {7, "a-pw", true, QLineEdit::Password},
    };
    AddSites({u"a", u"b"});
    // Modes are never reset inside this loop, so the never-written case must come first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode ? int(*c.mode) : -1);
        if (c.mode) {
            ASSERT_TRUE(VaultPaths::WriteAppPwdMode(*c.mode));
        }
        Run([&c](CLedgerDlg& dlg) {
            Select(dlg, u"a");
            EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_USERNAME)->text(), "a-user");
            EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->text(), c.password);
            EXPECT_EQ(dlg.IsDlgButtonChecked(CLedgerDlg::IDC_STAR), c.checked);
            EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->echoMode(), c.echo);
            Select(dlg, u"b");
            EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_USERNAME)->text(), "b-user");
        });
    }
    // Selecting sites shows no message box in any mode.
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(LedgerTest, StarBoxChangesOnlyTheMaskAndIsRememberedForTheNextStart)
{
    AddSites({u"a"});
    Run([](CLedgerDlg& dlg) {
        Select(dlg, u"a");
        Type(dlg, CLedgerDlg::IDC_PASSWORD, "typed");
        auto* star = dlg.GetDlgItemAs<QCheckBox>(CLedgerDlg::IDC_STAR);
        // Each click writes the mode at once, 2 when checked and 1 when cleared, and changes only
        // the echo mode, never the text.
        QTest::mouseClick(star, Qt::LeftButton);
        std::uint32_t mode = 0;
        EXPECT_TRUE(VaultPaths::ReadAppPwdMode(mode));
        EXPECT_EQ(mode, 2u);
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->text(), "typed");
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
        QTest::mouseClick(star, Qt::LeftButton);
        EXPECT_TRUE(VaultPaths::ReadAppPwdMode(mode));
        EXPECT_EQ(mode, 1u);
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->text(), "typed");
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->echoMode(), QLineEdit::Normal);
        // A third click stores mode 2 again, which the next start must pick up.
        QTest::mouseClick(star, Qt::LeftButton);
    });
    Run([](CLedgerDlg& dlg) {
        Select(dlg, u"a");
        // The stored password shows because typed text is only saved by Modify, and Modify was
        // never clicked.
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->text(), "a-pw") << "stored, not typed: nothing was modified";
        EXPECT_TRUE(dlg.IsDlgButtonChecked(CLedgerDlg::IDC_STAR));
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    });
}

TEST_F(LedgerTest, NothingSelectedAndTheRootSelectedDoNothing)
{
    AddSites({u"a"});
    Run([this](CLedgerDlg& dlg) {
        Type(dlg, CLedgerDlg::IDC_USERNAME, "stray");
        // Nothing selected is tried first, because selecting the root cannot be undone inside this
        // run.
        for (bool root : {false, true}) {
            if (root) {
                ASSERT_TRUE(dlg.Tree().SelectItem(dlg.RootItem()));
            }
            dlg.SendClicked(CLedgerDlg::IDC_MODIFY);
            dlg.SendClicked(CLedgerDlg::IDC_DELETE);
            EXPECT_TRUE(messages_.shown.empty()) << (root ? "root" : "nothing") << " selected";
            EXPECT_EQ(Listed(dlg), Names{u"a"});
            EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_USERNAME)->text(), "stray");
        }
    });
    EXPECT_EQ(Stored(u"a"), std::make_pair(std::u16string(u"a-user"), std::u16string(u"a-pw")));
}

TEST_F(LedgerTest, ASiteNamedLikeTheRootIsReachedOnlyThroughItsOwnItem)
{
    // A site whose name equals the root's text must not be reached by selecting the root.
    AddSites({u"Orvanta", u"x"});
    ASSERT_TRUE(VaultPaths::WriteAppPwdMode(1));
    Run([this](CLedgerDlg& dlg) {
        EXPECT_EQ(Listed(dlg), (Names{u"x", u"Orvanta"}));
        ASSERT_TRUE(dlg.Tree().SelectItem(dlg.RootItem()));
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_USERNAME)->text(), "") << "the root shows no site";
        Type(dlg, CLedgerDlg::IDC_USERNAME, "meant for nobody");
        dlg.SendClicked(CLedgerDlg::IDC_MODIFY);
        dlg.SendClicked(CLedgerDlg::IDC_DELETE);
        EXPECT_TRUE(messages_.shown.empty());

        Select(dlg, u"Orvanta");
        EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_USERNAME)->text(), "Orvanta-user");
        Type(dlg, CLedgerDlg::IDC_USERNAME, "owner");
        dlg.SendClicked(CLedgerDlg::IDC_MODIFY);
        ExpectMessage(u"Modify Data successful", platform::MsgIcon::Information, dlg);
    });
    EXPECT_EQ(Stored(u"Orvanta"), std::make_pair(std::u16string(u"owner"), std::u16string(u"Orvanta-pw")));
    // A second run deletes that site; the root keeps its text.
    Run([this](CLedgerDlg& dlg) {
        Select(dlg, u"Orvanta");
        messages_.answer = platform::IDYES;
        dlg.SendClicked(CLedgerDlg::IDC_DELETE);
        ExpectMessage(u"Delete Data successful!", platform::MsgIcon::Information, dlg);
        EXPECT_EQ(Listed(dlg), Names{u"x"});
        EXPECT_EQ(dlg.Tree().GetItemText(dlg.RootItem()), u"Orvanta");
    });
    EXPECT_EQ(Stored(u"Orvanta"), std::nullopt);
}

TEST_F(LedgerTest, ADamagedValueLeavesOutOnlyItsOwnSite)
{
    // b's stored value is overwritten with other text and c's with empty text directly in the
    // Ledger table. The editor then lists only d and a, leaving out just the two it cannot read.
    AddSites({u"a", u"b", u"c", u"d"});
    {
        MasterKeyStore store;
        store.Open();
        sqlite3x::DbCommand damage(store.Connection(),
                                   std::u16string_view(u"Update Ledger set SSO_VALUE=? where SSO_NAME=?;"));
        // Bind positions start at 1, matching the order of the placeholders.
        damage.BindText(1, u"bm90IGEgc2l0ZSB2YWx1ZQ==");
        damage.BindText(2, u"b");
        damage.Execute();
        sqlite3x::DbCommand truncate(store.Connection(),
                                     std::u16string_view(u"Update Ledger set SSO_VALUE='' where SSO_NAME='c';"));
        truncate.Execute();
    }
    Run([](CLedgerDlg& dlg) { EXPECT_EQ(Listed(dlg), (Names{u"d", u"a"})); });
}

TEST_F(LedgerTest, ModifyAfterLogOffFailsAndChangesNothing)
{
    AddSites({u"a", u"b"});
    Run([this](CLedgerDlg& dlg) {
        Select(dlg, u"a");
        // The log-off happens after selecting a, so the boxes still hold its values when Modify is
        // clicked.
        ASSERT_TRUE(SessionKeyMapping::Clear());
        Type(dlg, CLedgerDlg::IDC_USERNAME, "too late");
        dlg.SendClicked(CLedgerDlg::IDC_MODIFY);
        ExpectMessage(u"Modify Data failure", platform::MsgIcon::Warning, dlg);
        // A failed modify does not move a to the end of the cache.
        EXPECT_EQ(dlg.Cache().back().name, u"b") << "the cache keeps its order";
    });
    MasterKeyStore store;
    store.Open();
    // Stored needs the session key that the log-off cleared, so the vault is unlocked again first.
    ASSERT_TRUE(store.Unlock(kMasterKey));
    EXPECT_EQ(Stored(u"a"), std::make_pair(std::u16string(u"a-user"), std::u16string(u"a-pw")));
}

TEST_F(LedgerTest, NotLoggedOnRunsTheLogonToolAndEndsWithoutAWindowWhenItFails)
{
    ASSERT_TRUE(SessionKeyMapping::Clear());
    // The variable named after Unlocker makes the started logon tool fail. InitInstance then
    // returns false without a window, and the log shows the tool was started exactly once.
    setenv("ORVANTA_TEST_EXIT_Unlocker", "2", 1);
    CLedgerApp app;
    EXPECT_FALSE(app.InitInstance());
    unsetenv("ORVANTA_TEST_EXIT_Unlocker");
    EXPECT_EQ(testing_support::ReadFile(log_), "Unlocker\n");
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].text, u"You must input your master key to login. ");
    EXPECT_EQ(messages_.shown[0].caption, u"Orvanta Information");
    // The message has no owner because no window exists yet.
    EXPECT_EQ(messages_.shown[0].owner, nullptr);
}

TEST_F(LedgerTest, DatabaseErrorOnModifyReachesTheTop)
{
    AddSites({u"a"});
    MasterKeyStore other;
    other.Open();
    // WhenShown is used directly instead of Run because InitInstance is expected to throw rather
    // than return.
    WhenShown<CLedgerDlg>([&other](CLedgerDlg& dlg) {
        Select(dlg, u"a");
        // An exclusive lock on a second connection makes Modify's write fail. The database_error
        // leaves InitInstance instead of becoming a message box.
        other.Connection().Execute("begin exclusive;"); // a lock that outlasts the busy wait
        dlg.SendClicked(CLedgerDlg::IDC_MODIFY);
    });
    CLedgerApp app;
    EXPECT_THROW(app.InitInstance(), sqlite3x::database_error);
    // Rolling back releases the lock, so later reads of the database file can proceed.
    other.Connection().Execute("rollback;");
    EXPECT_TRUE(messages_.shown.empty());
}

// Modify stores a box's text only when the selection filled that box or the user typed into it; any other box
// keeps the stored value. Without a display mode the selection fills only the user name.
TEST_F(LedgerTest, ModifyKeepsWhatTheUserNeitherSawNorTyped)
{
    enum class Touch { Nothing, UserName, Password, Both, PasswordEmptied, TypedBeforeTheSelection, StarAfterTyping };
    struct Case {
        std::optional<std::uint32_t> mode;
        Touch touch;
        std::u16string user, password; // stored afterwards
    };
    const std::u16string user = u"a-user", pw = u"a-pw", newUser = u"typed user", newPw = u"typed pw";
    std::vector<Case> cases;
    // The cases are built for a mode never written, 1 and 2. PasswordEmptied exists only with a
    // mode, because without one the selection leaves the password box empty. Text typed for b
    // before a is selected must not reach a. StarAfterTyping, without a mode, shows that a typed
    // password is stored even after the star is clicked.
    for (std::optional<std::uint32_t> mode :
         {std::optional<std::uint32_t>(), std::optional<std::uint32_t>(1u), std::optional<std::uint32_t>(2u)}) {
        cases.push_back({mode, Touch::Nothing, user, pw});
        cases.push_back({mode, Touch::UserName, newUser, pw});
        cases.push_back({mode, Touch::Password, user, newPw});
        cases.push_back({mode, Touch::Both, newUser, newPw});
        if (mode) // a box the selection filled and the user emptied is an empty password
            cases.push_back({mode, Touch::PasswordEmptied, user, u""});
        cases.push_back({mode, Touch::TypedBeforeTheSelection, user, pw});
    }
    cases.push_back({std::nullopt, Touch::StarAfterTyping, user, newPw});
    AddSites({u"a", u"b"});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << (c.mode ? int(*c.mode) : -1) << ", touch " << int(c.touch));
        // Each case starts from its own mode, "never written" included.
        static_cast<void>(platform::RegDeleteValue(platform::Hive::CurrentUser, u"software\\Orvanta", u"AppPwdMode"));
        if (c.mode) {
            ASSERT_TRUE(VaultPaths::WriteAppPwdMode(*c.mode));
        }
        // Earlier cases' messages are cleared so ExpectMessage sees only this run's.
        messages_.shown.clear();
        Run([&](CLedgerDlg& dlg) {
            if (c.touch == Touch::TypedBeforeTheSelection) {
                Select(dlg, u"b");
                Type(dlg, CLedgerDlg::IDC_USERNAME, "meant for b");
                Type(dlg, CLedgerDlg::IDC_PASSWORD, "meant for b");
            }
            Select(dlg, u"a");
            if (c.touch == Touch::UserName || c.touch == Touch::Both)
                Type(dlg, CLedgerDlg::IDC_USERNAME, QString::fromStdU16String(newUser));
            if (c.touch == Touch::Password || c.touch == Touch::Both || c.touch == Touch::StarAfterTyping)
                Type(dlg, CLedgerDlg::IDC_PASSWORD, QString::fromStdU16String(newPw));
            if (c.touch == Touch::PasswordEmptied) {
                // Select all and Delete empty the box by keys, so it counts as typed, and
                // Backspace on the empty box keeps it empty. An empty password is therefore
                // stored.
                Edit(dlg, CLedgerDlg::IDC_PASSWORD)->setFocus();
                QTest::keyClick(Edit(dlg, CLedgerDlg::IDC_PASSWORD), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(Edit(dlg, CLedgerDlg::IDC_PASSWORD), Qt::Key_Delete);
                QTest::keyClick(Edit(dlg, CLedgerDlg::IDC_PASSWORD), Qt::Key_Backspace);
            }
            if (c.touch == Touch::StarAfterTyping)
                QTest::mouseClick(dlg.GetDlgItemAs<QCheckBox>(CLedgerDlg::IDC_STAR), Qt::LeftButton);
            dlg.SendClicked(CLedgerDlg::IDC_MODIFY);
            ExpectMessage(u"Modify Data successful", platform::MsgIcon::Information, dlg);
            // The modified site a is the cache's last entry.
            EXPECT_EQ(dlg.Cache().back().password, c.password) << "the window's cache agrees with the vault";
        });
        EXPECT_EQ(Stored(u"a"), std::make_pair(c.user, c.password));
        EXPECT_EQ(Stored(u"b"), std::make_pair(std::u16string(u"b-user"), std::u16string(u"b-pw")));
        // Back to the imported values for the next case.
        SiteTable table;
        table.Open();
        table.Load(u"");
        // Restores a's imported values so the next case starts from them.
        ASSERT_TRUE(table.UpdateCredentials(u"a", user, pw));
    }
}

// Delete asks first, No being the safe default; after a delete the site's values leave the boxes.
TEST_F(LedgerTest, DeleteAsksFirstAndEmptiesTheBoxesAfterwards)
{
    AddSites({u"a", u"b"});
    // Mode 2 fills the password box, so its emptying after a delete can be checked.
    ASSERT_TRUE(VaultPaths::WriteAppPwdMode(2));
    // No comes first because Yes deletes a for good.
    for (int answer : {platform::IDNO, platform::IDYES}) {
        SCOPED_TRACE(answer);
        messages_.shown.clear();
        messages_.answer = answer;
        Run([&](CLedgerDlg& dlg) {
            Select(dlg, u"a");
            dlg.SendClicked(CLedgerDlg::IDC_DELETE);
            ASSERT_FALSE(messages_.shown.empty());
            const platform::MessageRequest& question = messages_.shown.front();
            EXPECT_EQ(question.text, u"Delete \"a\"? Its user name, password and shortcut are removed for good.");
            EXPECT_EQ(question.caption, u"Orvanta");
            EXPECT_EQ(question.icon, platform::MsgIcon::Question);
            EXPECT_EQ(question.buttons, platform::MsgButtons::YesNo);
            EXPECT_EQ(question.owner, static_cast<const QWidget*>(&dlg));
            if (answer == platform::IDNO) {
                EXPECT_EQ(messages_.shown.size(), 1u) << "No deletes nothing and reports nothing";
                EXPECT_EQ(Listed(dlg), (Names{u"b", u"a"}));
                EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_USERNAME)->text(), "a-user");
                EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->text(), "a-pw");
                return;
            }
            ExpectMessage(u"Delete Data successful!", platform::MsgIcon::Information, dlg);
            EXPECT_EQ(Listed(dlg), Names{u"b"});
            EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_USERNAME)->text(), "");
            EXPECT_EQ(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->text(), "");
            // With no undo left, the deleted password cannot be brought back into the box.
            EXPECT_FALSE(Edit(dlg, CLedgerDlg::IDC_PASSWORD)->isUndoAvailable()) << "no way back to the password";
        });
        EXPECT_EQ(Stored(u"a").has_value(), answer == platform::IDNO);
        EXPECT_EQ(std::filesystem::exists(Shortcut("a")), answer == platform::IDNO);
    }
}

TEST_F(LedgerTest, WindowMenuOpensTheAboutBox)
{
    Run([](CLedgerDlg& dlg) {
        // The system menu holds one added item, command 16, which OnSysCommand handles by opening
        // the About box.
        ASSERT_EQ(dlg.SystemMenuItems().size(), 1u);
        EXPECT_EQ(dlg.SystemMenuItems()[0].text, u"&About Ledger...");
        EXPECT_EQ(dlg.SystemMenuItems()[0].command, 16);
        // The title is the text padded on the left with 28 spaces.
        EXPECT_EQ(dlg.windowTitle(), QString(28, ' ') + "Edit Orvanta");
        bool about = false;
        WhenShown<CAboutDlg>([&about](CAboutDlg& box) {
            about = true;
            EXPECT_EQ(box.windowTitle(), "About Ledger");
            // The version line shows the project's version, major and minor.
            QStringList texts;
            for (const auto* label : box.findChildren<QLabel*>())
                texts << label->text();
            EXPECT_TRUE(texts.contains("Ledger Version " ORVANTA_VERSION_SHORT)) << texts.join('|').toStdString();
            box.SendClicked(ui::IDOK);
        });
        dlg.OnSysCommand(16);
        EXPECT_TRUE(about);
    });
}

} // namespace
