// The "Security" page of the options tool: it shows the user's settings of the agent's own log-off and stores
// each change at once, as the agent and `orvanta status` read them.
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "core/SecuritySettings.h"
#include "options/CSecurityDlg.h"
#include "options/CTunerDlg.h"
#include "platform/Registry.h"
#include "tests/options/OptionsFixture.h"

using namespace options_test;
using testing_support::WhenShown;

namespace {

class SecurityPageTest : public ::testing::Test {
protected:
    // Shows the page in a host of its own and runs `act` on it; the host is closed afterwards.
    void WithPage(const std::function<void(CSecurityDlg&)>& act)
    {
        CSecurityDlg page; // made first, so the host that shows it is gone before it
        CTunerDlg host(u"");
        ASSERT_TRUE(host.AddPage(page, u"Security"));
        bool ran = false;
        WhenShown<CTunerDlg>([&](CTunerDlg& shown) {
            ran = true;
            act(page);
            shown.close();
        });
        host.DoModal();
        EXPECT_TRUE(ran);
    }

    static QCheckBox* Box(CSecurityDlg& page, int id) { return page.GetDlgItemAs<QCheckBox>(id); }
    static QLineEdit* Minutes(CSecurityDlg& page)
    {
        return page.GetDlgItemAs<QLineEdit>(CSecurityDlg::IDC_IDLE_MINUTES);
    }

    static void TypeMinutes(CSecurityDlg& page, const QString& text)
    {
        QLineEdit* minutes = Minutes(page);
        minutes->selectAll();
        QTest::keyClick(minutes, Qt::Key_Backspace);
        QTest::keyClicks(minutes, text);
    }

    static std::optional<std::uint32_t> Stored(const char16_t* valueName)
    {
        const auto value = platform::RegQueryValue(platform::Hive::CurrentUser, SecuritySettings::kKey, valueName);
        if (!value || value->type != platform::REG_DWORD)
            return std::nullopt;
        return value->Number();
    }

    testing_support::TempHome home_;
    testing_support::MessageRecorder messages_;
};

TEST_F(SecurityPageTest, ANewUserSeesTheDefaultsAndNothingIsStoredByLooking)
{
    WithPage([](CSecurityDlg& page) {
        EXPECT_TRUE(Box(page, CSecurityDlg::IDC_LOGOFF_ON_LOCK)->isChecked());
        EXPECT_TRUE(Box(page, CSecurityDlg::IDC_LOGOFF_ON_SUSPEND)->isChecked());
        EXPECT_FALSE(Box(page, CSecurityDlg::IDC_IDLE_LOGOFF)->isChecked());
        EXPECT_EQ(Minutes(page)->text(), "15") << "the suggestion while idle log-off is off";
        EXPECT_FALSE(Minutes(page)->isEnabled());
        EXPECT_EQ(Box(page, CSecurityDlg::IDC_LOGOFF_ON_LOCK)->text(), "Log off when the screen locks");
    });
    EXPECT_FALSE(Stored(SecuritySettings::kLogoffOnLockValue));
    EXPECT_FALSE(Stored(SecuritySettings::kIdleLogoffMinutesValue));
    EXPECT_TRUE(messages_.shown.empty());
}

// Every change is stored as REG_DWORD values at once; a page opened afterwards shows what was stored.
TEST_F(SecurityPageTest, ChangesAreStoredAtOnceAndShownAgain)
{
    WithPage([](CSecurityDlg& page) {
        QTest::mouseClick(Box(page, CSecurityDlg::IDC_LOGOFF_ON_LOCK), Qt::LeftButton);
        QTest::mouseClick(Box(page, CSecurityDlg::IDC_IDLE_LOGOFF), Qt::LeftButton);
        EXPECT_TRUE(Minutes(page)->isEnabled());
        TypeMinutes(page, "45");
    });
    EXPECT_EQ(Stored(SecuritySettings::kLogoffOnLockValue), 0u);
    EXPECT_EQ(Stored(SecuritySettings::kLogoffOnSuspendValue), 1u);
    EXPECT_EQ(Stored(SecuritySettings::kIdleLogoffMinutesValue), 45u);

    WithPage([](CSecurityDlg& page) {
        EXPECT_FALSE(Box(page, CSecurityDlg::IDC_LOGOFF_ON_LOCK)->isChecked());
        EXPECT_TRUE(Box(page, CSecurityDlg::IDC_LOGOFF_ON_SUSPEND)->isChecked());
        EXPECT_TRUE(Box(page, CSecurityDlg::IDC_IDLE_LOGOFF)->isChecked());
        EXPECT_EQ(Minutes(page)->text(), "45");
        // Off again: stored as 0, the minutes stay in the field for the next time.
        QTest::mouseClick(Box(page, CSecurityDlg::IDC_IDLE_LOGOFF), Qt::LeftButton);
        QTest::mouseClick(Box(page, CSecurityDlg::IDC_LOGOFF_ON_SUSPEND), Qt::LeftButton);
        EXPECT_EQ(Minutes(page)->text(), "45");
        EXPECT_FALSE(Minutes(page)->isEnabled());
    });
    const SecuritySettings read = SecuritySettings::Read();
    EXPECT_FALSE(read.logoffOnLock);
    EXPECT_FALSE(read.logoffOnSuspend);
    EXPECT_EQ(read.idleLogoffMinutes, 0u);
    EXPECT_TRUE(messages_.shown.empty());
}

// What the minutes field cannot take leaves the stored minutes as they were (set as text: the field's own
// check would not even let the keyboard type most of them).
TEST_F(SecurityPageTest, MinutesThatAreNoUsableNumberKeepTheStoredOnes)
{
    SecuritySettings settings;
    settings.idleLogoffMinutes = 30;
    ASSERT_TRUE(settings.Write());
    const struct {
        const char* name;
        QString typed;
    } cases[] = {{"empty", ""}, {"zero", "0"}, {"letters", "ab"}, {"more than a day", "2000"}};
    for (const auto& c : cases) {
        WithPage([&](CSecurityDlg& page) { Minutes(page)->setText(c.typed); });
        EXPECT_EQ(SecuritySettings::Read().idleLogoffMinutes, 30u) << c.name;
    }
}

// Values written by hand or by an older program: a wrong type counts as missing, too many minutes as a day.
TEST_F(SecurityPageTest, SettingsReadFromWhatTheRegistryHolds)
{
    using platform::RegValue;
    const struct {
        const char* name;
        const char16_t* value;
        RegValue stored;
        SecuritySettings expected;
    } cases[] = {
        {"lock off", SecuritySettings::kLogoffOnLockValue, RegValue::Dword(0), {false, true, 0}},
        {"lock as text", SecuritySettings::kLogoffOnLockValue, RegValue::String(u"0"), {true, true, 0}},
        {"suspend off", SecuritySettings::kLogoffOnSuspendValue, RegValue::Dword(0), {true, false, 0}},
        {"idle", SecuritySettings::kIdleLogoffMinutesValue, RegValue::Dword(7), {true, true, 7}},
        {"idle too long",
         SecuritySettings::kIdleLogoffMinutesValue,
         RegValue::Dword(100000),
         {true, true, SecuritySettings::kMaxIdleMinutes}},
    };
    for (const auto& c : cases) {
        testing_support::TempHome fresh;
        ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, SecuritySettings::kKey, c.value, c.stored));
        const SecuritySettings read = SecuritySettings::Read();
        EXPECT_EQ(read.logoffOnLock, c.expected.logoffOnLock) << c.name;
        EXPECT_EQ(read.logoffOnSuspend, c.expected.logoffOnSuspend) << c.name;
        EXPECT_EQ(read.idleLogoffMinutes, c.expected.idleLogoffMinutes) << c.name;
    }
}

} // namespace
