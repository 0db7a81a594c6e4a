/*
 * Encrypts and decrypts with AES-CBC and PKCS#7 padding. The key is either the session key read
 * from the shared block or one the caller passes in. Encryption first checks that the padded
 * result fits in the output, and decryption first checks that the input is whole blocks. Only then
 * is AesCbc::Run called. The session-key variants copy the key into a SecureArray, which wipes it
 * on every return.
 */
#include "core/SessionCipher.h"

#include "core/AesCbc.h"
#include "core/KeyCipher.h"
#include "core/SessionKeyMapping.h"
#include "platform/Secure.h"

namespace KeyCipher {

namespace {

bool RunWithSessionKey(AesCbc::Direction direction, const std::uint8_t* in, std::size_t inLength, std::uint8_t* out,
                       std::size_t capacity, std::size_t& outLength)
{
    SecureArray<kSessionKeyLength> key;
    // A flag of 0 means the block is missing or nobody is logged on; the copied bytes are not used
    // then.
    if (SessionKeyMapping::ReadSessionKey(key.data()) == 0)
        return false;
    return AesCbc::Run(direction, AesCbc::Padding::Pkcs7, key.data(), in, inLength, out, capacity, outLength);
}

} // namespace

namespace {

// Padding always adds 1 to 16 bytes.
bool EncryptionFits(std::size_t length, std::size_t capacity)
{
    // With 16-byte blocks, a length of 31 needs 32 and a length of 32 needs 48. If the product
    // wraps for a huge length, needed falls below length and the call is refused.
    const std::size_t needed = (length / AesCbc::kBlockLength + 1) * AesCbc::kBlockLength;
    return needed >= length && capacity >= needed;
}

} // namespace

bool EncryptWithSessionKey(const std::uint8_t* plain, std::size_t length, std::uint8_t* cipher, std::size_t capacity,
                           std::size_t& outLength)
{
    // This is checked before the key is read, so a call that is too small fails without touching
    // the key or the output.
    if (!EncryptionFits(length, capacity))
        return false;
    return RunWithSessionKey(AesCbc::Direction::Encrypt, plain, length, cipher, capacity, outLength);
}

bool EncryptWithKey(const std::uint8_t* key, const std::uint8_t* plain, std::size_t length, std::uint8_t* cipher,
                    std::size_t capacity, std::size_t& outLength)
{
    if (!EncryptionFits(length, capacity))
        return false;
    return AesCbc::Run(AesCbc::Direction::Encrypt, AesCbc::Padding::Pkcs7, key, plain, length, cipher, capacity,
                       outLength);
}

bool DecryptWithSessionKey(const std::uint8_t* cipher, std::size_t length, std::uint8_t* plain, std::size_t capacity,
                           std::size_t& outLength)
{
    // PKCS#7 output is always at least one whole block, so an empty or ragged input cannot be
    // valid ciphertext.
    if (length == 0 || length % AesCbc::kBlockLength != 0)
        return false;
    return RunWithSessionKey(AesCbc::Direction::Decrypt, cipher, length, plain, capacity, outLength);
}

bool DecryptWithKey(const std::uint8_t* key, const std::uint8_t* cipher, std::size_t length, std::uint8_t* plain,
                    std::size_t capacity, std::size_t& outLength)
{
    if (length == 0 || length % AesCbc::kBlockLength != 0)
        return false;
    return AesCbc::Run(AesCbc::Direction::Decrypt, AesCbc::Padding::Pkcs7, key, cipher, length, plain, capacity,
                       outLength);
}

} // namespace KeyCipher
