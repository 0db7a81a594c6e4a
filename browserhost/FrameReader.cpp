/*
 * Splits a byte stream into length-prefixed frames and builds such frames for writing. Next reads
 * a four-byte length, then that many bytes through ReadExactly, which loops because one read may
 * return fewer bytes than asked. An oversized frame is drained by Skip, so the following frame
 * still starts at its header.
 */
#include "browserhost/FrameReader.h"

#include <array>
#include <cstring>

namespace browserhost {

bool FrameReader::ReadExactly(char* buffer, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const long count = read_(buffer + got, size - got);
        if (count <= 0)
            return false;
        got += static_cast<std::size_t>(count);
    }
    return true;
}

bool FrameReader::Skip(std::uint32_t size)
{
    std::array<char, 4096> scratch;
    while (size > 0) {
        // Drains in 4096-byte chunks: a length of 10000 reads 4096, then 4096, then 1808.
        const std::size_t chunk = size < scratch.size() ? size : scratch.size();
        std::size_t got = 0;
        if (!ReadExactly(scratch.data(), chunk, got))
            return false;
        size -= static_cast<std::uint32_t>(chunk);
    }
    return true;
}

FrameReader::Result FrameReader::Next(std::string& frame)
{
    frame.clear();
    char header[4];
    std::size_t got = 0;
    if (!ReadExactly(header, sizeof header, got))
        return got == 0 ? Result::End : Result::ShortRead;
    std::uint32_t length = 0;
    std::memcpy(&length, header, sizeof length); // native byte order, as the browser writes it
    if (length > kMaxFrame) {
        lastLength_ = length;
        return Skip(length) ? Result::TooLong : Result::ShortRead;
    }
    frame.resize(length);
    if (!ReadExactly(frame.data(), length, got)) {
        frame.clear();
        return Result::ShortRead;
    }
    return Result::Frame;
}

std::string EncodeFrame(const std::string& message)
{
    const auto length = static_cast<std::uint32_t>(message.size());
    std::string frame(sizeof length, '\0');
    std::memcpy(frame.data(), &length, sizeof length);
    return frame + message;
}

} // namespace browserhost
