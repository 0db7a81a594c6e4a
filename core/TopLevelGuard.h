#pragma once
// What every program does with a database error that reaches its top: the error's text in a message box
// captioned "Orvanta" (with the file and the cause on a second line when the error has them), then exit code 2
// instead of a crash. Any other standard exception is handled the same way, as a last resort.
#include <functional>

inline constexpr int kDatabaseErrorExitCode = 2;

int RunGuarded(const std::function<int()>& body);
