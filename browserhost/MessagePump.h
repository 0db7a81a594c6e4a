#pragma once
// Carries frames from the reader thread to the GUI thread. The reader blocks on the browser's stream; the GUI
// thread answers one message at a time, and a message that arrives while a menu is open waits until the menu
// is closed and its click answered, so that replies keep the order of the messages.
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "browserhost/FrameReader.h"

namespace browserhost {

struct Inbound {
    FrameReader::Result result = FrameReader::Result::Frame;
    std::string frame;
    std::uint32_t length = 0; // the announced length of a TooLong frame
};

class MessagePump {
public:
    void Push(Inbound item)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(std::move(item));
    }
    std::optional<Inbound> Pop()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (items_.empty())
            return std::nullopt;
        Inbound item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

private:
    std::mutex mutex_;
    std::deque<Inbound> items_;
};

} // namespace browserhost
