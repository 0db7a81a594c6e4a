#pragma once
// Where the generators get their randomness: the operating system's generator through OpenSSL, or in tests a
// scripted one.
#include <cstddef>
#include <cstdint>

#include "platform/Secure.h"

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // false when no randomness could be had; nothing may be made of the bytes then.
    [[nodiscard]] virtual bool Fill(std::uint8_t* data, std::size_t size) = 0;

    // A number drawn evenly from [0, bound) (bound at least 1): a 32-bit draw that falls in the incomplete last
    // run of `bound` values is thrown away and drawn again, so no value is favoured.
    [[nodiscard]] bool UniformBelow(std::uint32_t bound, std::uint32_t& value);
};

// OpenSSL's RAND_bytes: the cryptographically secure generator, seeded from the operating system. Bytes are
// fetched a block at a time (one call per character would cost more than the rest of the work); each byte is
// wiped from the block once handed out.
class SystemRandom : public RandomSource {
public:
    [[nodiscard]] bool Fill(std::uint8_t* data, std::size_t size) override;

private:
    SecureArray<256> block_;
    std::size_t used_ = block_.size();
};
