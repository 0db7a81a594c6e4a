#pragma once
// Stands in for the message boxes while it lives: every request is kept, answered with `answer` (OK unless a
// test sets another), after `onMessage` has seen it.
#include <functional>
#include <vector>

#include "platform/MessageService.h"

namespace testing_support {

class MessageRecorder {
public:
    MessageRecorder()
    {
        platform::SetMessageHandler([this](const platform::MessageRequest& request) {
            shown.push_back(request);
            if (onMessage)
                onMessage(request);
            return answer;
        });
    }
    ~MessageRecorder() { platform::SetMessageHandler({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<platform::MessageRequest> shown;
    int answer = platform::IDOK;
    std::function<void(const platform::MessageRequest&)> onMessage;
};

} // namespace testing_support
