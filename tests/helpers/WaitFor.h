#pragma once
// Awaiting what another process or a timer brings about: the condition is polled until it holds or the limit
// passes. The limit only keeps a broken run from hanging; a passing run returns as soon as the condition holds.
#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

inline constexpr std::chrono::milliseconds kWaitLimit{20000};

// Returns whether the condition came to hold. `between` runs between polls (for instance to let a Qt event
// loop deliver its events); without it the thread sleeps briefly.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitLimit,
                    const std::function<void()>& between = {})
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        if (between)
            between();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace testing_support
