#pragma once
// Starting a sibling tool of the suite from the program folder ("Unlocker.exe" and so on).
#include <string>

// Starts the tool without waiting; false when it cannot be started.
[[nodiscard]] bool LaunchTool(const std::u16string& fileName);
// Starts the tool and waits for it; exitCode gets its code (2 when unreadable). false when it cannot be started.
[[nodiscard]] bool LaunchTool(const std::u16string& fileName, bool wait, int& exitCode);
