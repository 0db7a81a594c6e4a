#include "core/KeyCipher.h"

#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/AesCbc.h"
#include "platform/Secure.h"
#include "platform/Text.h"

namespace KeyCipher {

namespace {

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// The cipher key is the first 16 bytes of the UTF-16LE text; a text of fewer than 8 characters is completed
// with zero bytes, the same in every program, so that what one tool wraps another can unwrap.
SecureArray<AesCbc::kKeyLength> CipherKeyOf(const std::u16string& text)
{
    SecureArray<AesCbc::kKeyLength> key;
    platform::CopyUtf16Le(text, key.data(), key.size());
    return key;
}

} // namespace

bool DigestMasterKey(const std::u16string& text, std::uint8_t* digest, std::size_t& length)
{
    if (!digest)
        return false;
    // The stored digests cover only the first n bytes of the encoding, n being the number of characters.
    std::vector<std::uint8_t> input(text.size());
    platform::CopyUtf16Le(text, input.data(), input.size());

    SecureArray<EVP_MAX_MD_SIZE> result;
    unsigned int resultLength = 0;
    MdCtx ctx(EVP_MD_CTX_new());
    const bool ok = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx.get(), input.data(), input.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx.get(), result.data(), &resultLength) == 1 && resultLength == kDigestLength;
    SecureWipe(input);
    if (!ok)
        return false;
    std::memcpy(digest, result.data(), kDigestLength);
    length = kDigestLength;
    return true;
}

bool WrapSessionKey(const std::u16string& text, const std::uint8_t* key, std::size_t keyLength, std::uint8_t* wrapped,
                    std::size_t capacity, std::size_t& length)
{
    const auto cipherKey = CipherKeyOf(text);
    return AesCbc::Run(AesCbc::Direction::Encrypt, AesCbc::Padding::None, cipherKey.data(), key, keyLength, wrapped,
                       capacity, length);
}

bool UnwrapSessionKey(const std::u16string& text, const std::uint8_t* wrapped, std::size_t wrappedLength,
                      std::uint8_t* key, std::size_t capacity, std::size_t& length)
{
    const auto cipherKey = CipherKeyOf(text);
    return AesCbc::Run(AesCbc::Direction::Decrypt, AesCbc::Padding::None, cipherKey.data(), wrapped, wrappedLength, key,
                       capacity, length);
}

bool NewSessionKey(std::uint8_t* key)
{
    if (!key)
        return false;
    SecureArray<kSessionKeyLength> fresh;
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1)
        return false;
    std::memcpy(key, fresh.data(), fresh.size());
    return true;
}

} // namespace KeyCipher
