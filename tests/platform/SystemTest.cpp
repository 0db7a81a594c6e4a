#include <gtest/gtest.h>

#include "platform/MessageService.h"
#include "tests/helpers/ChildProcess.h"

namespace {

using namespace platform;

// In a process of its own: not dumpable (no core file, no ptrace or /proc/<pid>/mem for the user's other
// processes) and a core size limit of 0 that the process cannot raise again.
TEST(ProcessSafety, CoreDumpsAreOffForGood)
{
    const auto result = testing_support::RunToEnd({testing_support::HelperPath("platform_helper"), "nodump"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "0 0 0\n");
}

// A program that forgot to install its message box must never confirm a question that risks data.
TEST(MessageService, FallbackPrintsAndGivesTheSafeAnswer)
{
    SetMessageHandler(nullptr);
    struct Case {
        MsgButtons buttons;
        int answer;
    };
    for (const Case& c : {Case{MsgButtons::Ok, IDOK}, Case{MsgButtons::OkCancel, IDCANCEL},
                          Case{MsgButtons::YesNo, IDNO}, Case{MsgButtons::YesNoCancel, IDCANCEL}}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ShowMessage(nullptr, u"Log on first. ", u"Orvanta", MsgIcon::Warning, c.buttons), c.answer);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Orvanta: Log on first. \n");
    }
}

TEST(MessageService, HandlerSeesTheRequestAndAnswers)
{
    MessageRequest seen;
    SetMessageHandler([&](const MessageRequest& request) {
        seen = request;
        return IDNO;
    });
    int owner = 0;
    EXPECT_EQ(ShowMessage(&owner, u"Delete?", u"Orvanta Information", MsgIcon::Question, MsgButtons::YesNo), IDNO);
    EXPECT_EQ(seen.owner, &owner);
    EXPECT_EQ(seen.text, u"Delete?");
    EXPECT_EQ(seen.caption, u"Orvanta Information");
    EXPECT_EQ(seen.icon, MsgIcon::Question);
    EXPECT_EQ(seen.buttons, MsgButtons::YesNo);
    SetMessageHandler(nullptr);
}

} // namespace
