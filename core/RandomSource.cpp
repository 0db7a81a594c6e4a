/*
 * Supplies random bytes and unbiased small numbers. UniformBelow builds a little-endian 32-bit
 * value from four bytes of Fill and redraws any value in the uneven tail. SystemRandom::Fill
 * serves requests of up to 256 bytes from a block that OpenSSL's RAND_bytes refills, and passes
 * larger ones straight to RAND_bytes.
 */
#include "core/RandomSource.h"

#include <openssl/rand.h>

#include <climits>
#include <cstdint>
#include <cstring>

bool RandomSource::UniformBelow(std::uint32_t bound, std::uint32_t& value)
{
    if (bound == 0)
        return false;
    // The largest multiple of bound that 32 bits hold: draws at or above it would favour the low values.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % bound);
    for (;;) {
        std::uint8_t bytes[4];
        if (!Fill(bytes, sizeof bytes))
            return false;
        const std::uint32_t draw = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                   (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                   (static_cast<std::uint32_t>(bytes[3]) << 24);
        // With bound 10, 2^32 % 10 is 6, so limit is 4294967290 and the six highest draws are
        // taken again.
        if (draw < limit) {
            value = draw % bound;
            return true;
        }
    }
}

bool SystemRandom::Fill(std::uint8_t* data, std::size_t size)
{
    // RAND_bytes takes an int length, so a request above INT_MAX fails instead of being cut short.
    if (size > block_.size())
        return size <= static_cast<std::size_t>(INT_MAX) && RAND_bytes(data, static_cast<int>(size)) == 1;
    // When fewer bytes are left than asked for, the rest are dropped and the whole block is
    // refilled; used_ starts at the block size, so the first call always refills.
    if (block_.size() - used_ < size) {
        if (RAND_bytes(block_.data(), static_cast<int>(block_.size())) != 1)
            return false;
        used_ = 0;
    }
    std::memcpy(data, block_.data() + used_, size);
    // Each span is wiped once copied, so the same bytes are never handed out twice.
    SecureWipe(block_.data() + used_, size);
    used_ += size;
    return true;
}
