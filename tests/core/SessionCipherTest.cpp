/*
 * Checks KeyCipher's session-key encryption against fixed AES-128-CBC vectors and checks its
 * failure paths. Each test runs in a temporary home in which the fixture first creates the session
 * block, and LogOn then publishes kSessionKey into it; the cipher calls succeed only after that
 * publish. Untouched fills an output buffer and length with marker values so each failing call can
 * be shown to leave both alone. The logged-off test walks three states in order: never published,
 * published then cleared, and block released.
 */
#include "core/SessionCipher.h"
#include "core/KeyCipher.h"
#include "core/SessionKeyMapping.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/helpers/Hex.h"

#include "tests/helpers/TempHome.h"

namespace {

using testing_support::FromHex;

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The key the tests publish, the same one given to openssl as -K for the expected bytes.
const auto kSessionKey = FromHex("000102030405060708090a0b0c0d0e0f");

// The expected bytes below: printf '<plain>' | openssl enc -aes-128-cbc -K 000102030405060708090a0b0c0d0e0f
// -iv 4b74336d5771375a704c7832526e3559 (with -nopad for the blocks that carry bad padding)
struct CipherCase {
    const char* name;
    std::string plain;
    const char* cipherHex;
};

// Names the row in test listings.
void PrintTo(const CipherCase& row, std::ostream* os)
{
    *os << row.name;
}

// A 16-byte input grows to 32 bytes because a whole padding block is added; empty and short inputs
// each give one block.
const CipherCase kCipherCases[] = {
    {"FullBlockGainsPaddingBlock", "sixteen byte msg",
     "015b4f3adc56cb44330d71dd69bc3da8a116502118a4d97100c2a14a4297445a"},
    {"EmptyGivesOneBlock", "", "8eb952826e549c73d5833b71ea4afb76"},
    {"ShortFillsOneBlock", "hello", "a795b1d429bc77bced2ecb4c179390ac"},
};

class SessionCipherTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The block must exist before Publish can succeed, so it is created before every test and
        // held for the test's lifetime.
        block_ = SessionKeyMapping::Create();
        ASSERT_TRUE(block_);
    }
    void LogOn() { ASSERT_TRUE(SessionKeyMapping::Publish(kSessionKey.data())); }

    // Declared before block_, so the temporary home is set up before the block is created and torn
    // down only after the block is released.
    testing_support::TempHome home_;
    SessionKeyMapping::Handle block_;
};

class SessionCipherVectorTest : public SessionCipherTest, public testing::WithParamInterface<CipherCase> {};

TEST_P(SessionCipherVectorTest, EncryptsUnderPublishedKeyAndDecryptsBack)
{
    LogOn();
    const auto plain = Bytes(GetParam().plain);
    const auto expected = FromHex(GetParam().cipherHex);

    // Sized exactly to the expected cipher, so encryption must fit without any spare room.
    std::vector<std::uint8_t> cipher(expected.size());
    std::size_t length = 0;
    ASSERT_TRUE(KeyCipher::EncryptWithSessionKey(plain.data(), plain.size(), cipher.data(), cipher.size(), length));
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(cipher, expected);

    std::vector<std::uint8_t> back(expected.size());
    // length carries the cipher size in and receives the plaintext size.
    ASSERT_TRUE(KeyCipher::DecryptWithSessionKey(cipher.data(), length, back.data(), back.size(), length));
    // The buffer was sized to the cipher, so it is cut back to the decrypted length before
    // comparing.
    back.resize(length);
    EXPECT_EQ(back, plain);
}

// Uses each row's name as the test name in listings.
INSTANTIATE_TEST_SUITE_P(SessionCipher, SessionCipherVectorTest, testing::ValuesIn(kCipherCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Every failure leaves the output buffer and its length as they were.
struct Untouched {
    // 48 bytes of 0xEE and a length of 7 are markers that no successful call in these tests would
    // leave behind.
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(48, 0xEE);
    std::size_t length = 7;
    void Check() const
    {
        EXPECT_EQ(out, std::vector<std::uint8_t>(48, 0xEE));
        EXPECT_EQ(length, 7u);
    }
};

TEST_F(SessionCipherTest, DecryptRejectsBadInput)
{
    LogOn();
    const char* const badInputs[] = {
        "f46d0cfb396f7d9abd282aaf0e4c8caf",   // last byte 00
        "e1fd856d2dd50b9c784615ea0a343903",   // ends in 01 02
        "",                                   // nothing to decrypt
        "015b4f3adc56cb44330d71dd69bc3da8a1", // not whole blocks
    };
    // Covers invalid padding inside whole blocks, empty input, and input that is not a multiple of
    // 16 bytes.
    for (const char* hex : badInputs) {
        const auto cipher = FromHex(hex);
        Untouched result;
        EXPECT_FALSE(KeyCipher::DecryptWithSessionKey(cipher.data(), cipher.size(), result.out.data(),
                                                      result.out.size(), result.length))
            << hex;
        result.Check();
    }
}

TEST_F(SessionCipherTest, OutputThatWouldNotFitFails)
{
    LogOn();
    const auto plain = Bytes("sixteen byte msg");
    Untouched encrypted;
    // 31 bytes is one short of the 32 that this full block encrypts to.
    EXPECT_FALSE(
        KeyCipher::EncryptWithSessionKey(plain.data(), plain.size(), encrypted.out.data(), 31, encrypted.length));
    encrypted.Check();

    const auto cipher = FromHex("015b4f3adc56cb44330d71dd69bc3da8a116502118a4d97100c2a14a4297445a");
    Untouched decrypted;
    EXPECT_FALSE(
        KeyCipher::DecryptWithSessionKey(cipher.data(), cipher.size(), decrypted.out.data(), 15, decrypted.length));
    decrypted.Check();
}

TEST_F(SessionCipherTest, LoggedOffFailsWithoutTouchingOutput)
{
    const auto plain = Bytes("hello");
    const auto cipher = FromHex("a795b1d429bc77bced2ecb4c179390ac");
    // Both directions must fail and leave their outputs as they were, in each of the three states
    // below.
    auto bothFail = [&] {
        Untouched encrypted;
        EXPECT_FALSE(KeyCipher::EncryptWithSessionKey(plain.data(), plain.size(), encrypted.out.data(),
                                                      encrypted.out.size(), encrypted.length));
        encrypted.Check();
        Untouched decrypted;
        EXPECT_FALSE(KeyCipher::DecryptWithSessionKey(cipher.data(), cipher.size(), decrypted.out.data(),
                                                      decrypted.out.size(), decrypted.length));
        decrypted.Check();
    };
    {
        SCOPED_TRACE("never logged on");
        bothFail();
    }
    LogOn();
    // Clearing after a logon must behave the same as never logging on.
    ASSERT_TRUE(SessionKeyMapping::Clear());
    {
        SCOPED_TRACE("logged off");
        bothFail();
    }
    // Releases the fixture's handle, so the last case runs with no block held at all.
    block_.reset();
    {
        SCOPED_TRACE("no session block");
        bothFail();
    }
}

} // namespace
