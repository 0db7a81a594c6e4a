#pragma once
// Why a file cannot be opened for reading and writing, in words a user can act on ("the folder ... does not
// exist"); for the second line of a message that names the file.
#include <string>

namespace platform {

// Looks at the file and the folder it would be in. Empty when nothing in the way can be named.
std::u16string FileOpenProblem(const std::u16string& path);

} // namespace platform
