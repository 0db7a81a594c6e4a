#pragma once
// What the agent's tests share: a private home, a recording message box, the stand-ins' start log, and a way
// to run the agent's window modally while a test acts inside its loop.
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "agent/CWardenDlg.h"
#include "core/SessionKeyMapping.h"
#include "platform/SharedBlock.h"
#include "tests/helpers/MessageRecorder.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"

namespace agent_test {

class AgentTest : public testing::Test {
protected:
    void SetUp() override
    {
        logFile_ = home_.Root() + "/started.log";
        setenv("ORVANTA_TEST_LOG", logFile_.c_str(), 1);
        messages_.answer = platform::IDYES;
    }
    void TearDown() override { unsetenv("ORVANTA_TEST_LOG"); }

    // The stand-ins' start lines, once `expected` lines have arrived (tools start unwaited).
    std::vector<std::string> Started(std::size_t expected = 1) const
    {
        std::vector<std::string> lines;
        testing_support::WaitFor([&] {
            lines.clear();
            const std::string content = testing_support::ReadFile(logFile_);
            for (std::size_t start = 0, end; (end = content.find('\n', start)) != std::string::npos; start = end + 1)
                lines.push_back(content.substr(start, end - start));
            return lines.size() >= expected;
        });
        return lines;
    }

    // Runs the window modally; `act` runs once its loop is up. The window is ended by the test's own Exit.
    static int RunWith(CWardenDlg& dialog, std::function<void()> act)
    {
        QTimer::singleShot(0, &dialog, std::move(act));
        return dialog.DoModal();
    }

    static bool BlockReadable()
    {
        return platform::SharedBlock::Open(SessionKeyMapping::kName, SessionKeyMapping::kSize) != nullptr;
    }

    testing_support::TempHome home_;
    std::string logFile_;
    testing_support::MessageRecorder messages_;
};

} // namespace agent_test
