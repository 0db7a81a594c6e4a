/*
 * Drives the unlocker app end to end against a temporary home. Each test first sets up what the
 * app will find: a master key made by CreateKey, a session block this process holds through
 * SessionKeyMapping::Create, or neither. Run then registers the action that plays the user once
 * the dialog appears, runs InitInstance to the end, and returns the app's exit code: 0 after a
 * logon, 2 after cancel or failure. MessageRecorder captures every message box for exact checks of
 * text, caption, icon and owner. The start log shows whether the setup tool was launched and how
 * often.
 */
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/DatabaseError.h"
#include "core/DbConnection.h"
#include "core/MasterKeyStore.h"
#include "core/SessionKeyMapping.h"
#include "core/TopLevelGuard.h"
#include "core/VaultPaths.h"
#include "logon/CUnlockerApp.h"
#include "logon/CUnlockerDlg.h"
#include "platform/Text.h"
#include "tests/helpers/DialogDriver.h"
#include "tests/helpers/QuickKeyCosts.h"
#include "tests/helpers/TempHome.h"

using testing_support::MessageRecorder;
using testing_support::WhenShown;

namespace {

// Compared character for character with what the dialog shows, comma spacing included, so any
// change to the dialog's wording has to change this text too.
constexpr const char16_t* kKeyError = u"Master key is error,please check it and input again";

QLineEdit* Field(CUnlockerDlg& dlg)
{
    // qobject_cast yields null when the control under that id is not a QLineEdit, and every caller
    // uses the result without a check.
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(CUnlockerDlg::IDC_MASTERKEY));
}

// home_ is built before the constructor body runs, so Root() already points into this test's own
// temporary home.
class UnlockerTest : public ::testing::Test {
protected:
    UnlockerTest()
    {
        // Each case is its own process: the stand-in setup tool reads these from the environment we hand down.
        log_ = home_.Root() + "/starts.log";
        // Overwrites any earlier value, and because the log lies inside this test's home each test
        // starts with no log, so an empty read means no start.
        setenv("ORVANTA_TEST_LOG", log_.c_str(), 1);
    }

    static void CreateKey(const std::u16string& key)
    {
        MasterKeyStore store;
        store.Open();
        // ASSERT_TRUE in a void helper returns only from this helper, not from the test that
        // called it.
        ASSERT_TRUE(store.CreateMasterKey(key, testing_support::kQuickKeyCosts));
    }

    int Run(std::function<void(CUnlockerDlg&)> action)
    {
        // The action has to be registered before InitInstance, because InitInstance shows the
        // dialog and returns only once it has ended. A null action registers nothing, for cases
        // where no dialog should appear.
        if (action)
            WhenShown<CUnlockerDlg>(std::move(action));
        CUnlockerApp app;
        app.InitInstance();
        return app.ExitCode();
    }

    // Types the key and presses OK; true when the dialog stayed up.
    static bool TryKey(CUnlockerDlg& dlg, const QString& key)
    {
        // Clearing first makes each try replace the earlier text instead of adding to it.
        Field(dlg)->clear();
        QTest::keyClicks(Field(dlg), key);
        dlg.SendClicked(ui::IDOK);
        // A successful try closes the dialog, so a visible dialog means the key was refused.
        return dlg.isVisible();
    }

    void ExpectKeyError(const CUnlockerDlg& dlg, std::size_t count)
    {
        // count is the running total of messages in the test, so each call checks that exactly one
        // message more was shown.
        ASSERT_EQ(messages_.shown.size(), count);
        const auto& message = messages_.shown.back();
        EXPECT_EQ(message.text, kKeyError);
        EXPECT_EQ(message.caption, u"Orvanta Information");
        EXPECT_EQ(message.icon, platform::MsgIcon::Error);
        EXPECT_EQ(message.owner, static_cast<const QWidget*>(&dlg)) << "owned by the dialog";
    }

    testing_support::TempHome home_;
    MessageRecorder messages_;
    std::string log_;
};

TEST_F(UnlockerTest, RightKeyWithCreatorRunningLogsOnByEnter)
{
    // The block stays held until the end of the test, so the right key can be published and
    // IsLoggedOn can be read afterwards.
    const auto block = SessionKeyMapping::Create();
    ASSERT_TRUE(block);
    CreateKey(u"right key");
    const int code = Run([](CUnlockerDlg& dlg) {
        QTest::keyClicks(Field(dlg), "right key");
        QTest::keyClick(Field(dlg), Qt::Key_Return);
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
    EXPECT_TRUE(testing_support::ReadFile(log_).empty()) << "no setup tool while a key exists";
}

// No agent, or a block the agent could not create: the right key is not called wrong; the session is unavailable.
TEST_F(UnlockerTest, RightKeyWithoutCreatorSaysTheSessionIsUnavailable)
{
    CreateKey(u"right key");
    const int code = Run([this](CUnlockerDlg& dlg) {
        // Even without a block, the wrong key is reported as a key error, so the key is checked
        // before any attempt to publish.
        EXPECT_TRUE(TryKey(dlg, "wrong key"));
        ExpectKeyError(dlg, 1);
        EXPECT_TRUE(TryKey(dlg, "right key"));
        ASSERT_EQ(messages_.shown.size(), 2u);
        const auto& message = messages_.shown.back();
        EXPECT_EQ(message.text, u"The session is unavailable: Orvanta Daemon is not running or cannot hold the "
                                u"session key.");
        EXPECT_EQ(message.caption, u"Orvanta Information");
        EXPECT_EQ(message.icon, platform::MsgIcon::Error);
        EXPECT_EQ(message.owner, static_cast<const QWidget*>(&dlg));
        EXPECT_EQ(Field(dlg)->text(), "right key") << "the typed text stays for another try";
        dlg.SendClicked(ui::IDCANCEL);
    });
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
}

// A damaged master key table (too few columns, or a view in its place) is a database error the top-level guard
// shows, exit code 2: never an abort with the typed key in memory.
TEST_F(UnlockerTest, ADamagedKeyTableEndsWithTheMessageAndCodeTwo)
{
    // One damage is a table with a single column; the other is a view that has both columns but is
    // not a table.
    const char* const damages[] = {"create table MK_TB(NUM);", "create view MK_TB as select 0 as NUM, 1 as MK;"};
    for (const char* damage : damages) {
        // A fresh home for each damage keeps the second damage from meeting the first one's table.
        testing_support::TempHome home;
        {
            sqlite3x::DbConnection db;
            db.Open(platform::FromNative(home.VaultFile()));
            db.Execute(damage);
            db.Execute("create table Filler(A);");
            // Only the table case gets a row, because a plain view cannot be inserted into.
            if (std::string(damage).find("table") != std::string::npos)
                db.Execute("insert into MK_TB values(0);");
        }
        MessageRecorder messages;
        CUnlockerApp app;
        // RunGuarded catches what InitInstance throws and shows it as a message, which is where
        // the text, the caption and code 2 come from.
        const int code = RunGuarded([&] {
            app.InitInstance();
            return app.ExitCode();
        });
        EXPECT_EQ(code, 2) << damage;
        ASSERT_EQ(messages.shown.size(), 1u) << damage;
        EXPECT_EQ(messages.shown[0].text, u"index out of range") << damage;
        EXPECT_EQ(messages.shown[0].caption, u"Orvanta") << damage;
    }
}

TEST_F(UnlockerTest, WrongAndEmptyKeysAreErrorsUntilTheRightOne)
{
    const auto block = SessionKeyMapping::Create();
    CreateKey(u"right key");
    const int code = Run([this](CUnlockerDlg& dlg) {
        std::size_t attempts = 0;
        // In order: a different key, an empty key, a case change and a trailing space. Each must
        // fail, so the comparison is exact.
        for (const QString& wrong : {QString("wrong key"), QString(), QString("Right key"), QString("right key ")}) {
            EXPECT_TRUE(TryKey(dlg, wrong)) << wrong.toStdString();
            ExpectKeyError(dlg, ++attempts);
            EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
        }
        // After four refusals the right key still logs on.
        EXPECT_FALSE(TryKey(dlg, "right key")) << "no limit on attempts";
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
}

// A key that was tried leaves the window: the edit is empty (no undo brings it back) and keeps the keyboard for
// the next try.
TEST_F(UnlockerTest, ATriedKeyLeavesTheEditAndTheFocusStaysThere)
{
    const auto block = SessionKeyMapping::Create();
    CreateKey(u"right key");
    const int code = Run([this](CUnlockerDlg& dlg) {
        EXPECT_TRUE(TryKey(dlg, "wrong key"));
        ExpectKeyError(dlg, 1);
        EXPECT_EQ(Field(dlg)->text(), "");
        EXPECT_FALSE(Field(dlg)->isUndoAvailable());
        EXPECT_EQ(dlg.focusWidget(), Field(dlg));
        QTest::keyClicks(dlg.focusWidget(), "right key");
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible()) << "the next try is typed straight in";
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
}

TEST_F(UnlockerTest, DatabaseErrorOnOkEndsTheDialogAndReachesTheTop)
{
    CreateKey(u"right key");
    MasterKeyStore other;
    other.Open();
    // The exclusive transaction begins after the key is typed and just before OK, so the dialog's
    // own database access fails during the check.
    WhenShown<CUnlockerDlg>([&other](CUnlockerDlg& dlg) {
        QTest::keyClicks(Field(dlg), "right key");
        other.Connection().Execute("begin exclusive;"); // a lock that outlasts the busy wait
        dlg.SendClicked(ui::IDOK);
    });
    CUnlockerApp app;
    EXPECT_THROW(app.InitInstance(), sqlite3x::database_error);
    // Releases the lock once the thrown database error has been seen.
    other.Connection().Execute("rollback;");
}

TEST_F(UnlockerTest, SkinComesFromTheRecordedInstallationFolder)
{
    CreateKey(u"right key");
    // The source tree holds the default theme where an installation does: skin/normalstyle/theme.ini.
    ASSERT_TRUE(VaultPaths::WriteSetupPath(platform::FromNative(ORVANTA_SOURCE_DIR)));
    Run([](CUnlockerDlg& dlg) {
        // Non-null frame margins are the sign that the skin was applied to the frame.
        EXPECT_FALSE(dlg.FrameMargins().isNull()) << "skinned frame";
        dlg.SendClicked(ui::IDCANCEL);
    });
}

TEST_F(UnlockerTest, EscapeEndsWithTwo)
{
    CreateKey(u"right key");
    const int code = Run([](CUnlockerDlg& dlg) {
        QTest::keyClicks(Field(dlg), "right key");
        QTest::keyClick(Field(dlg), Qt::Key_Escape);
    });
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(UnlockerTest, WithoutKeySetupToolSuccessOpensTheDialog)
{
    // Sets the exit code of the setup tool that the app starts because no master key exists yet; 0
    // lets the dialog open.
    setenv("ORVANTA_TEST_EXIT_Keysmith", "0", 1);
    bool shown = false;
    const int code = Run([&shown](CUnlockerDlg& dlg) {
        shown = true;
        dlg.SendClicked(ui::IDCANCEL);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(code, 2);
    // One log line per start, naming the tool, with no arguments after it.
    EXPECT_EQ(testing_support::ReadFile(log_), "Keysmith\n") << "started once, without arguments";
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(UnlockerTest, WithoutKeySetupToolFailureEndsWithTheMessage)
{
    // With exit code 2 no dialog appears, which is why Run gets a null action and why the message
    // below has no owner.
    setenv("ORVANTA_TEST_EXIT_Keysmith", "2", 1);
    EXPECT_EQ(Run(nullptr), 2);
    EXPECT_EQ(testing_support::ReadFile(log_), "Keysmith\n");
    ASSERT_EQ(messages_.shown.size(), 1u);
    const auto& message = messages_.shown[0];
    EXPECT_EQ(message.text, u"You must initialize a master key to continue");
    EXPECT_EQ(message.caption, u"Orvanta Information");
    EXPECT_EQ(message.icon, platform::MsgIcon::Warning);
    EXPECT_EQ(message.owner, nullptr);
}

} // namespace
