#pragma once
// The standard streams of a program whose stdin and stdout carry a protocol (a browser's native messaging
// host). The protocol's descriptors are moved aside before anything else runs, so that nothing the program
// loads (window kits, libraries, the programs it starts) can read from or write into the stream.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

struct MessageStreams {
    int input = -1;  // the former stdin, close-on-exec
    int output = -1; // the former stdout, close-on-exec
};

// Moves stdin and stdout aside, then points descriptor 0 at /dev/null and descriptor 1 at stderr; ignores
// SIGPIPE so that a closed stream is a failed write. With a `logFile`, stderr (and so descriptor 1) appends to
// that file instead (left as it was when the file cannot be opened). Empty when a descriptor could not be moved.
std::optional<MessageStreams> TakeMessageStreams(const std::string& logFile = {});

// Reads what is there (up to `size` bytes): the count, 0 at the end of the stream, negative on error.
long ReadSome(int descriptor, char* buffer, std::size_t size);

// Writes all of `bytes`; false when the stream is closed or fails.
bool WriteAll(int descriptor, const std::string& bytes);

} // namespace platform
