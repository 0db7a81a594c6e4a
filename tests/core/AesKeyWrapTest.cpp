/*
 * Checks the key-wrap routines against a published known answer, both wrapping and unwrapping. It
 * then checks that unwrap refuses a changed wrapping key or any altered byte, leaving both the
 * output buffer and the reported length untouched. Last, it checks that both directions refuse
 * input lengths and output capacities they do not accept. Every call takes the wrapping key, an
 * input pointer and length, and an output buffer with its capacity, and reports the produced
 * length through a reference.
 */
#include "core/AesKeyWrap.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/helpers/Hex.h"

namespace {

using testing_support::FromHex;
using Bytes = std::vector<std::uint8_t>;

// RFC 3394, 4.3: 128 bits of key data wrapped with a 256-bit key.
const Bytes kKek = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const Bytes kKeyData = FromHex("00112233445566778899aabbccddeeff");
const Bytes kWrapped = FromHex("64e8c3f9ce0f5ba263e9777905818a2a93c8191e7d6e8ae7");

TEST(AesKeyWrapTest, KnownAnswerBothWays)
{
    // The buffer is larger than needed and pre-filled, so only the first `length` bytes are
    // compared: wrapping 16 bytes gives 24 (one 8-byte check block added), and unwrapping those 24
    // gives back 16.
    Bytes out(64, 0xEE);
    std::size_t length = 0;
    ASSERT_TRUE(AesKeyWrap::Wrap(kKek.data(), kKeyData.data(), kKeyData.size(), out.data(), out.size(), length));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(length)), kWrapped);
    ASSERT_TRUE(AesKeyWrap::Unwrap(kKek.data(), kWrapped.data(), kWrapped.size(), out.data(), out.size(), length));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(length)), kKeyData);
}

// The integrity check: another wrapping key, or any changed byte, fails the unwrap and writes nothing out.
TEST(AesKeyWrapTest, AWrongKeyOrAChangedByteFailsTheUnwrap)
{
    Bytes otherKek = kKek;
    // Flipping the low bit of the last byte gives a different 256-bit key of the same length.
    otherKek[31] ^= 1;
    std::vector<std::pair<Bytes, Bytes>> attempts = {{otherKek, kWrapped}};
    // One attempt per position of the 24 wrapped bytes, each with that byte's top bit flipped, so
    // the check is shown to cover every byte.
    for (std::size_t i = 0; i < kWrapped.size(); ++i) {
        Bytes changed = kWrapped;
        changed[i] ^= 0x80;
        attempts.emplace_back(kKek, changed);
    }
    for (const auto& [kek, wrapped] : attempts) {
        Bytes out(64, 0xEE);
        // The sentinels 99 and 0xEE show whether a failed unwrap wrote the length or any output.
        std::size_t length = 99;
        EXPECT_FALSE(AesKeyWrap::Unwrap(kek.data(), wrapped.data(), wrapped.size(), out.data(), out.size(), length));
        EXPECT_EQ(length, 99u);
        EXPECT_EQ(out, Bytes(64, 0xEE));
    }
}

TEST(AesKeyWrapTest, LengthsOutsideTheStandardOrTheBufferAreRefused)
{
    const Bytes input(64, 0x42);
    struct Case {
        bool wrap;
        std::size_t inLength, capacity;
    } cases[] = {
        {true, 8, 64},   // shorter than two blocks of 64 bits
        {true, 20, 64},  // not a multiple of 8
        {true, 16, 23},  // the result does not fit
        {false, 16, 64}, // nothing left once the check block is taken
        {false, 25, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.wrap ? "wrap " : "unwrap ") << c.inLength << " into " << c.capacity);
        Bytes out(64, 0xEE);
        std::size_t length = 99;
        const Bytes& in = c.wrap ? input : kWrapped;
        const bool ok = c.wrap
                            ? AesKeyWrap::Wrap(kKek.data(), in.data(), c.inLength, out.data(), c.capacity, length)
                            : AesKeyWrap::Unwrap(kKek.data(), input.data(), c.inLength, out.data(), c.capacity, length);
        EXPECT_FALSE(ok);
        EXPECT_EQ(length, 99u);
    }
    Bytes out(24);
    std::size_t length = 0;
    // Valid 24-byte wrapped data with room for only 15 bytes is refused, since the unwrapped key
    // data takes 16.
    EXPECT_FALSE(AesKeyWrap::Unwrap(kKek.data(), kWrapped.data(), kWrapped.size(), out.data(), 15, length));
}

} // namespace
