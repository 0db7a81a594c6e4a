// The menu kit's four settings from the agent's per-user profile, and what they change in the menu.
#include <QProxyStyle>
#include <filesystem>

#include "agent/CWardenApp.h"
#include "core/VaultPaths.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "tests/agent/AgentFixture.h"
#include "ui/CNewMenu.h"

namespace {

class SettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Whatever an earlier start left in the kit.
        ui::CNewMenu::SetMenuDrawMode(5);
        ui::CNewMenu::SetSelectDisableMode(false);
        ui::CNewMenu::SetGloom(false);
        ui::CNewMenu::SetAcceleratorsDraw(false);
    }
    void Store(const char16_t* name, std::uint32_t value)
    {
        // The profile key is named after the program file, as the agent's own is "Warden".
        const std::u16string key =
            u"Software\\Local AppWizard-Generated Applications\\" + app_.ProgramName() + u"\\NewMenu";
        ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, key, name, platform::RegValue::Dword(value)));
    }
    testing_support::TempHome home_;
    CWardenApp app_;
};

TEST_F(SettingsTest, MissingValuesGiveStyleTwoAndTheSwitchesOn)
{
    app_.LoadMenuSettings();
    EXPECT_EQ(ui::CNewMenu::GetMenuDrawMode(), 2);
    EXPECT_TRUE(ui::CNewMenu::GetSelectDisableMode());
    EXPECT_TRUE(ui::CNewMenu::GetGloom());
    EXPECT_TRUE(ui::CNewMenu::GetAcceleratorsDraw());
}

TEST_F(SettingsTest, StoredValuesAreHandedToTheKit)
{
    Store(u"Style", 11);
    Store(u"Selection", 0);
    Store(u"Gloom", 0);
    Store(u"AcceleratorsDraw", 0);
    app_.LoadMenuSettings();
    EXPECT_EQ(ui::CNewMenu::GetMenuDrawMode(), 11);
    EXPECT_FALSE(ui::CNewMenu::GetSelectDisableMode());
    EXPECT_FALSE(ui::CNewMenu::GetGloom());
    EXPECT_FALSE(ui::CNewMenu::GetAcceleratorsDraw());
}

TEST_F(SettingsTest, AStyleTheKitDoesNotKnowLeavesItsOwn)
{
    for (const std::uint32_t unknown : {12u, 0xFFFFFFFFu}) {
        Store(u"Style", unknown);
        app_.LoadMenuSettings();
        EXPECT_EQ(ui::CNewMenu::GetMenuDrawMode(), 5) << unknown;
    }
}

TEST_F(SettingsTest, SelectionDecidesWhetherADisabledItemCanBeHighlighted)
{
    for (const bool select : {false, true}) {
        ui::CNewMenu::SetSelectDisableMode(select);
        ui::CNewMenu menu;
        menu.AppendItem(u"Edit", 32774)->setEnabled(false);
        EXPECT_EQ(menu.style()->styleHint(QStyle::SH_Menu_AllowActiveAndDisabled, nullptr, &menu), select ? 1 : 0);
    }
}

TEST_F(SettingsTest, GloomDrawsHighlightedAndDisabledPicturesFromVariants)
{
    QPixmap picture(16, 16);
    picture.fill(QColor(0x2F, 0x5D, 0x8A));
    for (const bool gloom : {false, true}) {
        ui::CNewMenu::SetGloom(gloom);
        ui::CNewMenu menu;
        const QIcon icon = menu.AppendItem(u"Edit", 32774, picture)->icon();
        const QImage plain = picture.toImage();
        for (const auto mode : {QIcon::Active, QIcon::Disabled})
            EXPECT_EQ(icon.pixmap(16, 16, mode).toImage() == plain, !gloom) << gloom << " mode " << mode;
    }
}

// A user who never ran the install step: the agent's start does it for the folder the agent is in, once; a
// recorded installation folder is left as it is.
TEST(FirstStartTest, TheAgentRunsTheInstallStepOnlyForAUserWithoutIt)
{
    testing_support::TempHome home;
    std::filesystem::remove_all(home.DataFolder());
    CWardenApp::EnsureUserInstalled();
    EXPECT_EQ(std::filesystem::status(home.DataFolder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::u16string folder;
    ASSERT_TRUE(VaultPaths::ReadSetupPath(folder));
    EXPECT_EQ(folder, platform::ProgramFolder());
    ASSERT_TRUE(VaultPaths::ReadInstallDir(folder)); // the test's machine hive is writable
    EXPECT_EQ(folder, platform::ProgramFolder());

    ASSERT_TRUE(VaultPaths::WriteSetupPath(u"/opt/orvanta"));
    CWardenApp::EnsureUserInstalled();
    ASSERT_TRUE(VaultPaths::ReadSetupPath(folder));
    EXPECT_EQ(folder, u"/opt/orvanta");
}

} // namespace
