// The application object in a real process: profile values, the guard around InitInstance, the command line.
#include <gtest/gtest.h>

#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

const std::u16string kProbe = platform::FromNative(UI_APP_PROBE);
const std::u16string kNewMenu = u"Software\\Local AppWizard-Generated Applications\\ui_app_probe\\NewMenu";

int RunProbe(const std::vector<std::u16string>& args)
{
    int exitCode = -1;
    EXPECT_TRUE(platform::StartProcess(kProbe, args, true, exitCode));
    return exitCode;
}

TEST(AppTest, ProfileValuesComeFromTheProgramsKeyOrTheDefault)
{
    testing_support::TempHome home;
    EXPECT_EQ(RunProbe({u"profile", u"NewMenu", u"Style", u"2"}), 2);
    ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, kNewMenu, u"Style", platform::RegValue::Dword(7)));
    ASSERT_TRUE(
        platform::RegSetValue(platform::Hive::CurrentUser, kNewMenu, u"Gloom", platform::RegValue::String(u"0")));
    EXPECT_EQ(RunProbe({u"profile", u"NewMenu", u"Style", u"2"}), 7);
    EXPECT_EQ(RunProbe({u"profile", u"newmenu", u"style", u"2"}), 7); // keys and names ignore case
    EXPECT_EQ(RunProbe({u"profile", u"NewMenu", u"Gloom", u"1"}), 1); // not a DWORD
    EXPECT_EQ(RunProbe({u"profile", u"NewMenu", u"Selection", u"1"}), 1);
}

TEST(AppTest, ADatabaseErrorInInitInstanceIsShownAndEndsWithCodeTwo)
{
    testing_support::TempHome home;
    const std::string shown = home.Root() + "/shown.txt";
    EXPECT_EQ(RunProbe({u"dberror", platform::FromNative(shown)}), 2);
    EXPECT_EQ(testing_support::ReadFile(shown),
              "Orvanta|unable to open database|" + std::to_string(static_cast<int>(platform::MsgIcon::Error)));
}

// Qt's own options are Qt's: the program's command line is what is left once Qt has taken them out.
TEST(AppTest, TheCommandLineIsWhatQtLeaves)
{
    testing_support::TempHome home;
    EXPECT_EQ(RunProbe({u"-style", u"fusion"}), 1);
    EXPECT_EQ(RunProbe({u"-style", u"fusion", u"/opt/orvanta"}), 2);
    EXPECT_EQ(RunProbe({u"/opt/orvanta", u"-x"}), 3);
}

} // namespace
