// The menu's commands, with stand-in tools in the program folder and a stand-in address handler in PATH.
#include <algorithm>
#include <filesystem>

#include "agent/WardenLinks.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/agent/AgentFixture.h"

namespace {

using agent_test::AgentTest;

class CommandTest : public AgentTest {
protected:
    void SetUp() override
    {
        AgentTest::SetUp();
        block_ = SessionKeyMapping::Create();
        ASSERT_TRUE(block_);
    }
    void TearDown() override
    {
        unsetenv("ORVANTA_TEST_HOLD");
        AgentTest::TearDown();
    }
    SessionKeyMapping::Handle block_;
};

TEST_F(CommandTest, ToolCommandsStartTheirToolWithoutWaiting)
{
    CWardenDlg dialog;
    const struct {
        int id;
        const char* tool;
    } cases[] = {
        {CWardenDlg::ID_ABOUT, "Colophon"}, {CWardenDlg::ID_EDIT, "Ledger"}, {CWardenDlg::ID_OPTIONS, "Tuner"}};
    // Each stand-in runs until the test releases it: a command that waited for its tool would only return once
    // the stand-in gave up, which it logs.
    const std::string release = home_.Root() + "/release";
    setenv("ORVANTA_TEST_HOLD", release.c_str(), 1);
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        dialog.OnCommand(c.id);
        expected.push_back(c.tool);
    }
    auto started = Started(expected.size());
    testing_support::WriteFile(release, "");
    // All released before the test's folder goes away.
    EXPECT_EQ(Started(2 * expected.size()).size(), 2 * expected.size());
    std::sort(started.begin(), started.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(started, expected); // no arguments, and none gave up
}

TEST_F(CommandTest, ChoosingEditTwiceStartsTwoEditors)
{
    CWardenDlg dialog;
    dialog.OnCommand(CWardenDlg::ID_EDIT);
    dialog.OnCommand(CWardenDlg::ID_EDIT);
    EXPECT_EQ(Started(2), (std::vector<std::string>{"Ledger", "Ledger"}));
}

TEST_F(CommandTest, LogOffClearsTheWholeBlockAndStartsNothing)
{
    const std::uint8_t key[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                  0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01};
    ASSERT_TRUE(SessionKeyMapping::Publish(key));
    for (std::size_t i = 17; i < SessionKeyMapping::kSize; ++i)
        block_->data()[i] = 0x5A; // whatever else sits in the block goes too
    CWardenDlg dialog;
    dialog.OnCommand(CWardenDlg::ID_LOGON);
    const auto view = platform::SharedBlock::Open(SessionKeyMapping::kName, SessionKeyMapping::kSize);
    ASSERT_TRUE(view);
    EXPECT_TRUE(std::all_of(view->data(), view->data() + SessionKeyMapping::kSize, [](auto b) { return b == 0; }));
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
    // A tool started after the log-off marks the point by which a wrongly started logon tool would show too.
    dialog.OnCommand(CWardenDlg::ID_ABOUT);
    EXPECT_EQ(Started(1), std::vector<std::string>{"Colophon"});
}

TEST_F(CommandTest, LogonStartsTheLogonToolAndReadsTheBlockAgainWhenChosen)
{
    const std::uint8_t key[16] = {7};
    ASSERT_TRUE(SessionKeyMapping::Publish(key));
    CWardenDlg dialog;
    const auto menu = dialog.BuildTrayMenu();
    ASSERT_EQ(menu->actions().at(7)->text(), "Log off");
    ASSERT_TRUE(SessionKeyMapping::Clear()); // logged off elsewhere while the menu is open
    dialog.OnCommand(ui::CNewMenu::CommandId(menu->actions().at(7)));
    EXPECT_EQ(Started(), std::vector<std::string>{"Unlocker"});
}

// The system address handler is xdg-open from PATH; a stand-in of that name logs what it was given.
class AddressTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        const std::string folder = home_.Root() + "/handler";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(platform::ToNative(platform::ToolPath(u"Tuner.exe")), folder + "/xdg-open");
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        setenv("PATH", (folder + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", savedPath_.c_str(), 1);
        CommandTest::TearDown();
    }
    std::string savedPath_;
};

TEST_F(AddressTest, HomepageHelpAndSupportOpenTheMakersAddresses)
{
    CWardenDlg dialog;
    const struct {
        int id;
        const char* line;
    } cases[] = {{CWardenDlg::ID_HOMEPAGE, "xdg-open file:///"},
                 {CWardenDlg::ID_ONLINE_HELP, "xdg-open file:///"},
                 {CWardenDlg::ID_SUPPORT, "xdg-open mailto:support@orvanta.example"}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        dialog.OnCommand(cases[i].id);
        const auto started = Started(i + 1);
        ASSERT_EQ(started.size(), i + 1);
        EXPECT_EQ(started.back().rfind(cases[i].line, 0), 0u) << started.back();
        if (cases[i].id != CWardenDlg::ID_SUPPORT) {
            EXPECT_EQ(started.back(),
                      "xdg-open " + platform::ToNative(WardenLinks::UserGuideAddress(platform::ProgramFolder())))
                << "the user guide that comes with the suite";
        }
    }
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(AddressTest, TheAddressesAreSettingsOfTheAgent)
{
    ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, u"Software\\Orvanta", u"Homepage",
                                      platform::RegValue::String(u"https://help.example.org/orvanta")));
    ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, u"software\\orvanta", u"SupportMail",
                                      platform::RegValue::String(u"help@example.org")));
    CWardenDlg dialog;
    dialog.OnCommand(CWardenDlg::ID_ONLINE_HELP);
    ASSERT_EQ(Started(1).size(), 1u);
    dialog.OnCommand(CWardenDlg::ID_SUPPORT);
    EXPECT_EQ(Started(2), (std::vector<std::string>{"xdg-open https://help.example.org/orvanta",
                                                    "xdg-open mailto:help@example.org"}));
}

TEST(WardenLinksTest, EmptyOrMistypedSettingsGiveTheDefaults)
{
    testing_support::TempHome home;
    ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, WardenLinks::kKey, u"Homepage",
                                      platform::RegValue::String(u"")));
    ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, WardenLinks::kKey, u"SupportMail",
                                      platform::RegValue::Dword(7)));
    EXPECT_EQ(WardenLinks::Homepage(), WardenLinks::UserGuideAddress(platform::ProgramFolder()));
    EXPECT_EQ(WardenLinks::SupportMailAddress(), u"mailto:support@orvanta.example");
}

// The guide is found beside an installation (programs in <prefix>/lib/orvanta) and beside a build (programs in
// <build>/bin); with neither, the installation's place is named, and a folder with a blank is encoded.
TEST(WardenLinksTest, TheUserGuideOfAnInstallationAndOfABuild)
{
    testing_support::TempHome home;
    const std::string root = home.Root() + "/my suite";
    const auto makeGuide = [](const std::string& folder) {
        std::filesystem::create_directories(folder);
        testing_support::WriteFile(folder + "/index.html", "<html></html>");
    };
    const auto address = [](const std::string& programs) {
        std::filesystem::create_directories(programs);
        return platform::ToNative(WardenLinks::UserGuideAddress(platform::FromNative(programs)));
    };
    const std::string encodedRoot = "file://" + home.Root() + "/my%20suite";

    EXPECT_EQ(address(root + "/usr/lib/orvanta"), encodedRoot + "/usr/share/doc/orvanta/index.html")
        << "nothing there: the installation's place";
    makeGuide(root + "/usr/share/doc/orvanta");
    EXPECT_EQ(address(root + "/usr/lib/orvanta"), encodedRoot + "/usr/share/doc/orvanta/index.html");

    makeGuide(root + "/build/dev/share/doc/orvanta");
    EXPECT_EQ(address(root + "/build/dev/bin"), encodedRoot + "/build/dev/share/doc/orvanta/index.html");
}

// The build puts the guide where a program of the build folder finds it, and it covers what a new user meets.
TEST(WardenLinksTest, TheBuildsUserGuideCoversTheFirstSteps)
{
    const std::u16string address = WardenLinks::UserGuideAddress(platform::FromNative(ORVANTA_BIN_DIR));
    const std::string prefix = "file://";
    ASSERT_EQ(platform::ToNative(address).rfind(prefix, 0), 0u);
    const auto guide = platform::ReadWholeFile(address.substr(prefix.size()));
    ASSERT_TRUE(guide.has_value()) << platform::ToNative(address);
    for (const char* topic : {"id=\"first-start\"", "id=\"logon\"", "id=\"editing\"", "id=\"backup\"", "id=\"browser\"",
                              "id=\"files\"", "Orvanta.dbx"})
        EXPECT_NE(guide->find(topic), std::string::npos) << topic;
}

} // namespace
