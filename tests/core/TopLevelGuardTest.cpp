#include "core/TopLevelGuard.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/DatabaseError.h"
#include "platform/MessageService.h"

namespace {

TEST(TopLevelGuard, ADatabaseErrorIsShownAndEndsWithCodeTwo)
{
    std::vector<platform::MessageRequest> shown;
    platform::SetMessageHandler([&](const platform::MessageRequest& request) {
        shown.push_back(request);
        return platform::IDOK;
    });
    EXPECT_EQ(RunGuarded([] { return 5; }), 5);
    EXPECT_TRUE(shown.empty());

    EXPECT_EQ(RunGuarded([]() -> int { throw sqlite3x::database_error("database is locked"); }), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"database is locked");
    EXPECT_EQ(shown[0].caption, u"Orvanta");
    EXPECT_EQ(shown[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(shown[0].buttons, platform::MsgButtons::Ok);
    EXPECT_EQ(shown[0].owner, nullptr);

    // An error about the file adds the file and the cause on a second line below the error's own text.
    EXPECT_EQ(RunGuarded([]() -> int {
                  throw sqlite3x::database_error("unable to open database",
                                                 "/home/u/Documents/Orvanta/Orvanta.dbx: the folder is read-only");
              }),
              2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text,
              u"unable to open database\n/home/u/Documents/Orvanta/Orvanta.dbx: the folder is read-only");

    // Any other standard error is the last resort's: shown the same way, never an abort.
    EXPECT_EQ(RunGuarded([]() -> int { throw std::out_of_range("vector::at"); }), 2);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, u"vector::at");
    EXPECT_EQ(shown[2].caption, u"Orvanta");
    platform::SetMessageHandler({});
}

} // namespace
