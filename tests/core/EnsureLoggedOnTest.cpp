/*
 * Tests EnsureLoggedOn. It returns true at once when a session key is already published. Otherwise
 * it starts the logon tool, treating exit code 0 as logged on, and exit code 2 as a refusal shown
 * as a warning to the caller's owner window under the caller's caption. Each start of the tool
 * appends its name to the log named by ORVANTA_TEST_LOG, and ORVANTA_TEST_EXIT_Unlocker sets its
 * exit code. MessageRecorder collects the messages shown, and TableCount checks that the vault
 * holds MK_TB after each call.
 */
#include "core/EnsureLoggedOn.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/SessionKeyMapping.h"
#include "platform/Text.h"
#include "tests/helpers/MessageRecorder.h"
#include "tests/helpers/TempHome.h"

namespace {

// The logon tool is the stand-in "Unlocker" beside this test program; its exit code comes from the environment.
class EnsureLoggedOnTest : public testing::Test {
protected:
    // The third argument 1 overwrites any value already in the environment.
    void SetUp() override { setenv("ORVANTA_TEST_LOG", log.c_str(), 1); }
    void TearDown() override
    {
        unsetenv("ORVANTA_TEST_LOG");
        // Both variables are removed so neither setting carries over into the next test.
        unsetenv("ORVANTA_TEST_EXIT_Unlocker");
    }
    std::string Started() const { return testing_support::ReadFile(log); }
    // MK_TB exists once the precondition ran, whatever the outcome.
    int TableCount() const
    {
        sqlite3* db = nullptr;
        // The count stays -1 when the vault cannot be opened, since a read-only open does not
        // create a missing file.
        int count = -1;
        if (sqlite3_open_v2(home.VaultFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_exec(
                db, "select count(*) from sqlite_master where name='MK_TB';",
                [](void* out, int, char** values, char**) {
                    *static_cast<int*>(out) = std::atoi(values[0]);
                    return 0;
                },
                &count, nullptr);
        }
        // The handle is closed even after a failed open, because sqlite may hand one back then;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return count;
    }

    testing_support::TempHome home;
    std::string log = home.Root() + "/started.log";
    testing_support::MessageRecorder messages;
    std::vector<platform::MessageRequest>& shown = messages.shown;
};

TEST_F(EnsureLoggedOnTest, AlreadyLoggedOnStartsNothing)
{
    // The mapping is kept alive for the whole test with a key published through it, so
    // EnsureLoggedOn finds a logon in place.
    const auto agent = SessionKeyMapping::Create();
    const std::uint8_t key[16] = {7};
    ASSERT_TRUE(SessionKeyMapping::Publish(key));
    EXPECT_TRUE(EnsureLoggedOn(nullptr, kEditorLogonCaption));
    EXPECT_EQ(Started(), "");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(TableCount(), 1);
}

TEST_F(EnsureLoggedOnTest, LogonToolEndingWithZeroCountsAsLoggedOn)
{
    setenv("ORVANTA_TEST_EXIT_Unlocker", "0", 1);
    EXPECT_TRUE(EnsureLoggedOn(nullptr, kOptionsLogonCaption));
    EXPECT_EQ(Started(), "Unlocker\n");
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(TableCount(), 1);
}

TEST_F(EnsureLoggedOnTest, LogonToolEndingWithTwoShowsTheMessageToTheCallersOwnerAndCaption)
{
    setenv("ORVANTA_TEST_EXIT_Unlocker", "2", 1);
    // The mapping is running but no key is published, so each call must start the logon tool.
    const auto agent = SessionKeyMapping::Create(); // running, nobody logged on
    int page = 0;
    const struct {
        platform::OwnerWindow owner;
        const char16_t* caption;
    } callers[] = {{nullptr, kEditorLogonCaption}, {&page, kOptionsLogonCaption}};
    for (const auto& caller : callers) {
        shown.clear();
        EXPECT_FALSE(EnsureLoggedOn(caller.owner, caller.caption));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].owner, caller.owner);
        EXPECT_EQ(shown[0].text, u"You must input your master key to login. ");
        EXPECT_EQ(shown[0].caption, caller.caption);
        EXPECT_EQ(shown[0].icon, platform::MsgIcon::Warning);
        EXPECT_EQ(shown[0].buttons, platform::MsgButtons::Ok);
    }
    // The tool starts once per call, logging one line each time.
    EXPECT_EQ(Started(), "Unlocker\nUnlocker\n");
    EXPECT_EQ(std::u16string(kEditorLogonCaption), u"Orvanta Information");
    EXPECT_EQ(std::u16string(kOptionsLogonCaption), u"Orvanta");
}

} // namespace
