// The agent's start-up, its hidden window, the vault that cannot be opened, and Exit.
#include <QApplication>
#include <QSystemTrayIcon>
#include <QWindow>
#include <filesystem>

#include "agent/CWardenApp.h"
#include "core/TopLevelGuard.h"
#include "platform/Text.h"
#include "tests/agent/AgentFixture.h"

namespace {

using agent_test::AgentTest;

// Notes what the world looks like at the moment the tray icon is added.
class ProbedWarden : public CWardenDlg {
public:
    bool blockAtTray = false;
    bool vaultAtTray = true;
    std::string vaultFile;

protected:
    void AddTrayIcon() override
    {
        blockAtTray = platform::SharedBlock::Open(SessionKeyMapping::kName, SessionKeyMapping::kSize) != nullptr;
        vaultAtTray = std::filesystem::exists(vaultFile);
        CWardenDlg::AddTrayIcon();
    }
};

TEST_F(AgentTest, StartupCreatesTheBlockBeforeTheTrayIconAndOpensTheVaultAfterIt)
{
    ProbedWarden dialog;
    dialog.vaultFile = home_.VaultFile();
    bool vaultDuringRun = false;
    bool loggedOnDuringRun = true;
    const int result = RunWith(dialog, [&] {
        vaultDuringRun = std::filesystem::exists(home_.VaultFile());
        loggedOnDuringRun = SessionKeyMapping::IsLoggedOn();
        dialog.OnCommand(CWardenDlg::ID_EXIT);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_TRUE(dialog.blockAtTray);
    EXPECT_FALSE(dialog.vaultAtTray);
    EXPECT_TRUE(vaultDuringRun);
    EXPECT_FALSE(loggedOnDuringRun); // a new block is clear
    EXPECT_TRUE(dialog.HasSessionBlock());
    EXPECT_FALSE(dialog.ApplicationIcon().isNull());
}

// The tray icon and its tip tell logged on from logged off: a logon by another program shows within the agent's
// look at the block, a log off from the menu at once.
TEST_F(AgentTest, TheTrayIconAndItsTipFollowTheLogonState)
{
    CWardenDlg dialog;
    std::vector<std::pair<QString, bool>> seen; // tip, whether the icon is the logged-on one
    const auto look = [&] {
        const QSystemTrayIcon* icon = dialog.TrayIcon().Icon();
        EXPECT_NE(icon, nullptr);
        if (icon)
            seen.emplace_back(icon->toolTip(), icon->icon().cacheKey() == dialog.ApplicationIcon().cacheKey());
    };
    const int result = RunWith(dialog, [&] {
        look();
        const std::uint8_t key[16] = {9};
        ASSERT_TRUE(SessionKeyMapping::Publish(key)); // the logon tool, another program
        EXPECT_TRUE(testing_support::WaitFor([&] { return dialog.TrayIcon().Icon()->toolTip().endsWith("logged on"); },
                                             testing_support::kWaitLimit, [] { QApplication::processEvents(); }));
        look();
        dialog.OnCommand(CWardenDlg::ID_LOGON); // Log off
        look();
        dialog.OnCommand(CWardenDlg::ID_EXIT);
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_EQ(seen,
              (std::vector<std::pair<QString, bool>>{
                  {"Orvanta - logged off", false}, {"Orvanta - logged on", true}, {"Orvanta - logged off", false}}));
    EXPECT_FALSE(dialog.LoggedOffIcon().isNull());
    EXPECT_NE(dialog.LoggedOffIcon().cacheKey(), dialog.ApplicationIcon().cacheKey());
    for (const QIcon& icon : {dialog.ApplicationIcon(), dialog.LoggedOffIcon()})
        EXPECT_EQ(icon.availableSizes().size(), 3) << "drawn at 16, 32 and 48 pixels";
}

TEST_F(AgentTest, TheWindowNeverShowsWhateverAsksIt)
{
    CWardenDlg dialog;
    std::vector<bool> visible;
    RunWith(dialog, [&] {
        visible.push_back(dialog.isVisible());
        dialog.show();
        visible.push_back(dialog.isVisible());
        dialog.setVisible(true);
        dialog.showNormal();
        dialog.showMaximized();
        dialog.raise();
        dialog.activateWindow();
        visible.push_back(dialog.isVisible());
        if (QWindow* window = dialog.windowHandle())
            window->show(); // past the widget, straight to the native window
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        visible.push_back(dialog.isVisible());
        dialog.OnCommand(CWardenDlg::ID_EXIT);
    });
    EXPECT_EQ(visible, std::vector<bool>(4, false));
}

struct ExitCase {
    const char* name;
    int answer;
    bool ends;
};

void PrintTo(const ExitCase& c, std::ostream* out)
{
    *out << c.name;
}

class ExitTest : public AgentTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, AsksTheQuestionAndEndsOnAnythingButNo)
{
    messages_.answer = GetParam().answer;
    bool readableAfterNo = false;
    {
        CWardenDlg dialog;
        const int result = RunWith(dialog, [&] {
            dialog.OnCommand(CWardenDlg::ID_EXIT);
            QCoreApplication::processEvents();
            readableAfterNo = BlockReadable();
            if (GetParam().answer == platform::IDNO) {
                messages_.answer = platform::IDYES;
                dialog.OnCommand(CWardenDlg::ID_EXIT); // the test's own way out
            }
        });
        EXPECT_EQ(result, ui::IDOK);
    }
    ASSERT_FALSE(messages_.shown.empty());
    const platform::MessageRequest& question = messages_.shown.front();
    EXPECT_EQ(question.text, u"If you exit Orvanta Daemon,it will cannot work,are you sure to do this?");
    EXPECT_EQ(question.caption, u"Orvanta");
    EXPECT_EQ(question.icon, platform::MsgIcon::Question);
    EXPECT_EQ(question.buttons, platform::MsgButtons::YesNo);
    // No keeps the agent and its block; an ending agent asked exactly once.
    EXPECT_EQ(messages_.shown.size(), GetParam().ends ? 1u : 2u);
    if (!GetParam().ends) {
        EXPECT_TRUE(readableAfterNo);
    }
    // Once the agent has ended nobody can read the block, and with it the session key.
    EXPECT_FALSE(BlockReadable());
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitTest,
                         testing::Values(ExitCase{"Yes", platform::IDYES, true}, ExitCase{"No", platform::IDNO, false},
                                         ExitCase{"ClosedBox", platform::IDCANCEL, true}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(AgentTest, ExitWhileLoggedOnLeavesNoSessionKeyBehind)
{
    std::uint8_t key[16];
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<std::uint8_t>(0xA0 + i);
    {
        CWardenDlg dialog;
        RunWith(dialog, [&] {
            ASSERT_TRUE(SessionKeyMapping::Publish(key));
            ASSERT_TRUE(SessionKeyMapping::IsLoggedOn());
            dialog.OnCommand(CWardenDlg::ID_EXIT);
        });
    }
    std::uint8_t read[16] = {};
    EXPECT_EQ(SessionKeyMapping::ReadSessionKey(read), 0);
    EXPECT_FALSE(SessionKeyMapping::Publish(key));
    // A new agent starts clear: the user logs on again.
    CWardenDlg next;
    RunWith(next, [&] {
        EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
        next.OnCommand(CWardenDlg::ID_EXIT);
    });
}

TEST_F(AgentTest, AVaultThatCannotBeOpenedEndsTheAgentWithAMessageAndNothingLeftBehind)
{
    // A folder in the vault file's place: no database can be opened there, and the install step (done for this
    // user) cannot mend it.
    std::filesystem::remove(home_.VaultFile());
    std::filesystem::create_directory(home_.VaultFile());
    bool blockDuringMessage = true;
    messages_.onMessage = [&](const platform::MessageRequest&) { blockDuringMessage = BlockReadable(); };
    CWardenApp app;
    const int code = RunGuarded([&] {
        app.InitInstance();
        return app.ExitCode();
    });
    EXPECT_NE(code, 0);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown.front().caption, u"Orvanta");
    // The error's own text, and a line that names the file and the cause.
    EXPECT_EQ(messages_.shown.front().text.substr(0, 24), u"unable to open database\n");
    EXPECT_NE(messages_.shown.front().text.find(platform::FromNative(home_.VaultFile())), std::u16string::npos);
    EXPECT_FALSE(blockDuringMessage); // the window, its icon and its block were gone before the message
}

// Another user (or anything else) in the block's place: the agent says where and why, and ends instead of
// running on with no block, where every logon would fail with a misleading message.
TEST_F(AgentTest, ABlockThatCannotBeCreatedEndsTheAgentWithThePathAndTheReason)
{
    const std::string blockPath = platform::ToNative(platform::SharedBlock::PathOf(SessionKeyMapping::kName));
    std::filesystem::create_directory(blockPath);
    CWardenApp app;
    const int code = RunGuarded([&] {
        app.InitInstance();
        return app.ExitCode();
    });
    EXPECT_EQ(code, 2);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown.front().caption, u"Orvanta");
    EXPECT_EQ(messages_.shown.front().icon, platform::MsgIcon::Error);
    EXPECT_EQ(messages_.shown.front().text, u"Orvanta Daemon cannot create its session block: " +
                                                platform::FromNative(blockPath + ": Is a directory"));
    EXPECT_FALSE(std::filesystem::exists(home_.VaultFile())) << "the run ended before the vault";
}

// A desktop without a tray: the agent says once where its commands are, and never again for this user.
TEST_F(AgentTest, WithoutATrayTheAgentSaysOnceWhereItsCommandsAre)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this display has a system tray";
    for (int run = 0; run < 2; ++run) {
        CWardenDlg dialog;
        RunWith(dialog, [&] {
            dialog.SayWhenNoTray();
            dialog.SayWhenNoTray();
            dialog.OnCommand(CWardenDlg::ID_EXIT);
        });
    }
    int notices = 0;
    for (const auto& message : messages_.shown) {
        if (message.caption != CWardenDlg::kInformationCaption)
            continue;
        ++notices;
        EXPECT_NE(message.text.find(u"(Logon, Log off, Edit, Options)"), std::u16string::npos);
        EXPECT_EQ(message.icon, platform::MsgIcon::Information);
    }
    EXPECT_EQ(notices, 1);
}

} // namespace
