#pragma once
// The browser's native messaging frames: a 32-bit length in this machine's byte order, then that many bytes
// of UTF-8 JSON. The reader keeps at most kMaxFrame bytes of one frame; a longer frame is reported and its
// bytes skipped, so that the stream stays in step with the next frame.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace browserhost {

class FrameReader {
public:
    // Our messages are a few hundred bytes; anything near this is not from our extension.
    static constexpr std::uint32_t kMaxFrame = 64 * 1024;

    // Reads up to `size` bytes into `buffer`: the count read, 0 at the end of the stream, negative on error.
    using ReadFunction = std::function<long(char* buffer, std::size_t size)>;

    enum class Result {
        Frame,     // `frame` holds the next message
        End,       // the stream ended between frames
        TooLong,   // the frame's length was over kMaxFrame; its bytes were skipped
        ShortRead, // the stream ended (or failed) inside a frame
    };

    explicit FrameReader(ReadFunction read) : read_(std::move(read)) {}

    Result Next(std::string& frame);

    // The length the last TooLong frame announced.
    std::uint32_t LastLength() const { return lastLength_; }

private:
    // Fills `size` bytes; false when the stream ends or fails first (`got` says how many came).
    bool ReadExactly(char* buffer, std::size_t size, std::size_t& got);
    bool Skip(std::uint32_t size);

    ReadFunction read_;
    std::uint32_t lastLength_ = 0;
};

// The frame holding `message`, ready to write.
std::string EncodeFrame(const std::string& message);

} // namespace browserhost
