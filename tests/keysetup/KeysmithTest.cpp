/*
 * Drives the Keysmith setup dialog inside the test process. It checks when OK is enabled, what OK,
 * Cancel and a second run store in the vault, where the skin comes from, how a database error
 * propagates, and how the first command-line argument becomes the setup path. Each test runs under
 * a fresh TempHome with message boxes recorded. Run sets the command line, queues the user's
 * actions for when the dialog shows, and runs the application to its exit code. Vault state is
 * then checked through fresh MasterKeyStore objects; one test starts the real program as a
 * separate process.
 */
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

#include "core/DatabaseError.h"
#include "core/MasterKeyStore.h"
#include "core/SessionKeyMapping.h"
#include "core/VaultPaths.h"
#include "keysetup/CKeysmithApp.h"
#include "keysetup/CKeysmithDlg.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "tests/helpers/DialogDriver.h"
#include "tests/helpers/TempHome.h"

using testing_support::MessageRecorder;
using testing_support::WhenShown;

namespace {

QLineEdit* Field(CKeysmithDlg& dlg, int id)
{
    // Null when the id names no line edit.
    return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
}
bool OkEnabled(CKeysmithDlg& dlg)
{
    return dlg.GetDlgItem(ui::IDOK)->isEnabled();
}

// Key events for what a keyboard map knows (ASCII); other text arrives as an input method would commit it.
void TypeInto(QLineEdit* field, const QString& text)
{
    // Key clicks reach the field only for characters the keyboard map knows, so text containing
    // any non-ASCII character is inserted whole.
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        QTest::keyClicks(field, text);
    else
        field->insert(text);
}

void Type(CKeysmithDlg& dlg, const QString& key, const QString& confirm)
{
    TypeInto(Field(dlg, CKeysmithDlg::IDC_MASTERKEY), key);
    TypeInto(Field(dlg, CKeysmithDlg::IDC_CONFIRM), confirm);
}

int KeyRowCount()
{
    // Opens its own store on each call, so it sees what the tool committed; counts the rows with
    // NUM 2.
    MasterKeyStore store;
    store.Open();
    return store.Connection().QueryInt("select count(*) from MK_TB where NUM=2;"); // the key row
}

bool Unlocks(const std::u16string& key)
{
    MasterKeyStore store;
    store.Open();
    return store.Unlock(key);
}

class KeysmithTest : public ::testing::Test {
protected:
    // Runs the whole tool as started with `argv`; `action` plays the user once the dialog is up.
    int Run(const std::vector<std::string>& argv, std::function<void(CKeysmithDlg&)> action)
    {
        // The pointers refer into `argv`, which outlives the application run below.
        std::vector<char*> pointers;
        for (const auto& argument : argv)
            pointers.push_back(const_cast<char*>(argument.c_str()));
        platform::SetCommandLine(int(pointers.size()), pointers.data());
        // Registered before InitInstance, because that call shows the dialog and returns only
        // after it ends; `action` runs while the dialog is up.
        WhenShown<CKeysmithDlg>(std::move(action));
        CKeysmithApp app;
        app.InitInstance();
        return app.ExitCode();
    }
    int Run(std::function<void(CKeysmithDlg&)> action) { return Run({"Keysmith"}, std::move(action)); }

    // Static so it can be passed directly as an action.
    static void Cancel(CKeysmithDlg& dlg) { dlg.SendClicked(ui::IDCANCEL); }

    // Constructed before any vault is opened, so every path the tool uses resolves under the
    // temporary home; messages_ records message boxes instead of showing them.
    testing_support::TempHome home_;
    MessageRecorder messages_;
};

struct EnableCase {
    const char* name;
    QString key, confirm;
    bool enabled;
};

void PrintTo(const EnableCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeysmithEnableTest : public KeysmithTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(KeysmithEnableTest, OkEnabledExactlyForEqualNonEmptyTexts)
{
    const EnableCase& c = GetParam();
    Run([&](CKeysmithDlg& dlg) {
        // OK must start disabled and be enabled only when both texts are non-empty and equal
        // character for character, including case and trailing blanks.
        EXPECT_FALSE(OkEnabled(dlg)) << "OK starts disabled";
        Type(dlg, c.key, c.confirm);
        EXPECT_EQ(OkEnabled(dlg), c.enabled);
        Cancel(dlg);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeysmithEnableTest,
    ::testing::Values(EnableCase{"KeyFieldOnly", "secret", "", false},
                      EnableCase{"ConfirmFieldOnly", "", "secret", false},
                      EnableCase{"Equal", "secret", "secret", true},
                      EnableCase{"DifferInCase", "secret", "Secret", false},
                      EnableCase{"SingleCharacter", "x", "x", true}, EnableCase{"PrefixOnly", "secret", "secre", false},
                      EnableCase{"TrailingBlankCounts", "secret ", "secret", false},
                      EnableCase{"NonAscii", "\u00e9t\u00e9 \u5bc6", "\u00e9t\u00e9 \u5bc6", true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(KeysmithTest, OkFollowsEveryChange)
{
    Run([](CKeysmithDlg& dlg) {
        // OK is re-evaluated on each edit: an extra character, a backspace and clearing the key
        // field each flip it.
        Type(dlg, "abc", "abc");
        EXPECT_TRUE(OkEnabled(dlg));
        QTest::keyClicks(Field(dlg, CKeysmithDlg::IDC_CONFIRM), "d");
        EXPECT_FALSE(OkEnabled(dlg));
        QTest::keyClick(Field(dlg, CKeysmithDlg::IDC_CONFIRM), Qt::Key_Backspace);
        EXPECT_TRUE(OkEnabled(dlg));
        Field(dlg, CKeysmithDlg::IDC_MASTERKEY)->clear();
        EXPECT_FALSE(OkEnabled(dlg));
        Cancel(dlg);
    });
}

TEST_F(KeysmithTest, OkStoresTheKeyAndEndsWithZero)
{
    const int code = Run([](CKeysmithDlg& dlg) {
        Type(dlg, "correct horse", "correct horse");
        dlg.SendClicked(ui::IDOK);
        // Both fields are emptied once the key is stored.
        EXPECT_TRUE(Field(dlg, CKeysmithDlg::IDC_MASTERKEY)->text().isEmpty()) << "key left in the field";
        EXPECT_TRUE(Field(dlg, CKeysmithDlg::IDC_CONFIRM)->text().isEmpty()) << "key left in the field";
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(KeyRowCount(), 1);

    // The mapping block must exist before Unlocks. The key is case-sensitive, and a successful
    // unlock leaves the mapping logged on.
    const auto block = SessionKeyMapping::Create();
    ASSERT_TRUE(block);
    EXPECT_FALSE(Unlocks(u"Correct horse"));
    EXPECT_TRUE(Unlocks(u"correct horse"));
    EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
}

TEST_F(KeysmithTest, SecondRunShowsTheMessageAndStoresNothing)
{
    ASSERT_EQ(Run([](CKeysmithDlg& dlg) {
                  Type(dlg, "first", "first");
                  dlg.SendClicked(ui::IDOK);
              }),
              0);

    const int code = Run([this](CKeysmithDlg& dlg) {
        Type(dlg, "second", "second");
        dlg.SendClicked(ui::IDOK);
        // The second OK shows exactly one information message with this exact text and caption.
        // The dialog stays open, so the run ends only through Cancel and yields 2.
        EXPECT_EQ(messages_.shown.size(), 1u);
        if (!messages_.shown.empty()) {
            const auto& message = messages_.shown[0];
            EXPECT_EQ(message.text, u"MasterKey had been initilized ,you needn't run it again");
            EXPECT_EQ(message.caption, u"Orvanta Information");
            EXPECT_EQ(message.icon, platform::MsgIcon::Information);
        }
        EXPECT_TRUE(dlg.isVisible()) << "the dialog stays after the message";
        Cancel(dlg);
    });
    EXPECT_EQ(code, 2);
    // Still one key row, and only the first key unlocks it.
    EXPECT_EQ(KeyRowCount(), 1);
    const auto block = SessionKeyMapping::Create();
    EXPECT_FALSE(Unlocks(u"second"));
    EXPECT_TRUE(Unlocks(u"first"));
}

TEST_F(KeysmithTest, SkinComesFromTheRecordedInstallationFolder)
{
    // The source tree holds the default theme where an installation does: skin/normalstyle/theme.ini.
    ASSERT_TRUE(VaultPaths::WriteSetupPath(platform::FromNative(ORVANTA_SOURCE_DIR)));
    // With the setup path at the source tree the dialog gets a skinned frame; at the temporary
    // root, which holds no theme, the frame margins are null.
    Run([](CKeysmithDlg& dlg) {
        EXPECT_FALSE(dlg.FrameMargins().isNull()) << "skinned frame";
        Cancel(dlg);
    });
    ASSERT_TRUE(VaultPaths::WriteSetupPath(platform::FromNative(home_.Root())));
    Run([](CKeysmithDlg& dlg) {
        EXPECT_TRUE(dlg.FrameMargins().isNull()) << "no theme there: the standard frame";
        Cancel(dlg);
    });
}

TEST_F(KeysmithTest, DatabaseErrorOnOkEndsTheDialogAndReachesTheTop)
{
    MasterKeyStore other;
    other.Open();
    std::vector<std::string> argv{"Keysmith"};
    std::vector<char*> pointers{argv[0].data()};
    platform::SetCommandLine(1, pointers.data());
    WhenShown<CKeysmithDlg>([&other](CKeysmithDlg& dlg) {
        Type(dlg, "secret", "secret");
        // The second connection takes an exclusive lock after the typing, so the store's write on
        // OK fails after its busy wait. The database_error then escapes InitInstance, which is why
        // Run is not used here.
        other.Connection().Execute("begin exclusive;"); // a lock that outlasts the busy wait
        dlg.SendClicked(ui::IDOK);
    });
    CKeysmithApp app;
    EXPECT_THROW(app.InitInstance(), sqlite3x::database_error);
    // Rolled back before counting so KeyRowCount's connection is not blocked; the count shows no
    // row was written.
    other.Connection().Execute("rollback;");
    EXPECT_EQ(KeyRowCount(), 0);
}

struct CancelCase {
    const char* name;
    std::function<void(CKeysmithDlg&)> cancel;
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeysmithCancelTest : public KeysmithTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(KeysmithCancelTest, EndsWithTwoAndStoresNothing)
{
    const int code = Run([this](CKeysmithDlg& dlg) {
        Type(dlg, "secret", "secret");
        GetParam().cancel(dlg);
    });
    // Each way of closing ends with code 2 and no key row, even though matching texts were typed.
    EXPECT_EQ(code, 2);
    EXPECT_EQ(KeyRowCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, KeysmithCancelTest,
                         ::testing::Values(CancelCase{"CancelButton",
                                                      [](CKeysmithDlg& dlg) { dlg.SendClicked(ui::IDCANCEL); }},
                                           CancelCase{"EscapeKey",
                                                      [](CKeysmithDlg& dlg) {
                                                          // Escape is sent to the confirm field and must still
                                                          // close the dialog.
                                                          QTest::keyClick(dlg.GetDlgItem(CKeysmithDlg::IDC_CONFIRM),
                                                                          Qt::Key_Escape);
                                                      }},
                                           CancelCase{"CloseBox", [](CKeysmithDlg& dlg) { dlg.close(); }}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct ArgumentCase {
    const char* name;
    std::vector<std::string> argv;
    std::u16string setupPath; // empty: the settings file is left as it was
};

void PrintTo(const ArgumentCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeysmithArgumentTest : public KeysmithTest, public ::testing::WithParamInterface<ArgumentCase> {};

std::vector<std::string> ManyArguments()
{
    // Thirty-two arguments, more than the 25 pieces a split keeps; the folder comes first, so it
    // is still taken.
    std::vector<std::string> argv{"Keysmith", "/opt/Orvanta Suite"};
    for (int i = 0; i < 30; ++i)
        argv.push_back("extra" + std::to_string(i));
    return argv;
}

TEST_P(KeysmithArgumentTest, FirstArgumentBecomesTheSetupPath)
{
    // A known previous value, plus the settings file's bytes, lets the cases without a usable
    // argument check that the file is left byte for byte as it was.
    ASSERT_TRUE(VaultPaths::WriteSetupPath(u"/previous/folder"));
    std::u16string settingsPath;
    ASSERT_TRUE(VaultPaths::GetSettingsPath(settingsPath));
    const std::string settingsFile = platform::ToNative(settingsPath);
    const std::string before = testing_support::ReadFile(settingsFile);

    // Only cancelled, yet the setup path is recorded and the exit code is 2.
    EXPECT_EQ(Run(GetParam().argv, Cancel), 2);

    std::u16string setupPath;
    ASSERT_TRUE(VaultPaths::ReadSetupPath(setupPath));
    if (GetParam().setupPath.empty()) {
        EXPECT_EQ(testing_support::ReadFile(settingsFile), before);
    } else {
        EXPECT_EQ(setupPath, GetParam().setupPath);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeysmithArgumentTest,
    ::testing::Values(
        ArgumentCase{"FolderWithBlanks", {"/my bin/Keysmith", "/opt/Orvanta Suite"}, u"/opt/Orvanta Suite"},
        ArgumentCase{"QuotedByTheCaller", {"Keysmith", "\"/opt/Orvanta Suite\""}, u"/opt/Orvanta Suite"},
        ArgumentCase{"NoArgument", {"Keysmith"}, u""}, ArgumentCase{"EmptyArgument", {"Keysmith", ""}, u""},
        ArgumentCase{"MoreThanTwentyFivePieces", ManyArguments(), u"/opt/Orvanta Suite"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The real program: Qt's own options ("-style Fusion") are Qt's; the first of the program's arguments is the
// installation folder.
TEST_F(KeysmithTest, QtOptionsAreNotTheProgramsArguments)
{
    QProcess keysmith;
    // Qt consumes "-style Fusion" itself, leaving the folder as the program's first argument.
    keysmith.start(QStringLiteral(KEYSMITH_PROGRAM), {"-style", "Fusion", "/opt/Orvanta Suite"});
    ASSERT_TRUE(keysmith.waitForStarted(5000));
    std::u16string setupPath;
    QElapsedTimer clock;
    clock.start();
    // Polls until the path is recorded, 20 seconds pass or the process ends; the process is then
    // killed, since its dialog would wait for a user.
    while (!VaultPaths::ReadSetupPath(setupPath) && clock.elapsed() < 20000 && keysmith.state() == QProcess::Running)
        QThread::msleep(50);
    keysmith.kill();
    keysmith.waitForFinished(5000);
    EXPECT_EQ(setupPath, u"/opt/Orvanta Suite");
}

} // namespace
