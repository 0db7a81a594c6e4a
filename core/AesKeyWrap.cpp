/*
 * Wraps and unwraps keys with AES-256 key wrap through OpenSSL; Wrap and Unwrap differ only in the
 * direction flag they pass to one shared Run. Run checks the length rules, runs the cipher into a
 * scratch buffer that is wiped on every exit, and copies out only a result of exactly the expected
 * length that fits the caller's buffer.
 */
#include "core/AesKeyWrap.h"

#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "platform/Secure.h"

namespace AesKeyWrap {

namespace {

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

constexpr std::size_t kMaxInput = 4096; // far beyond any key this wraps

bool Run(bool wrap, const std::uint8_t* key, const std::uint8_t* in, std::size_t inLength, std::uint8_t* out,
         std::size_t capacity, std::size_t& outLength)
{
    // Wrapping takes at least 16 bytes; unwrapping takes at least 24, the 16-byte minimum plus the
    // 8 bytes wrapping adds.
    const std::size_t minimum = wrap ? 16 : 16 + kOverhead;
    if (!key || !in || inLength < minimum || inLength > kMaxInput || inLength % 8 != 0)
        return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    // OpenSSL refuses wrap-mode ciphers in an EVP context without this flag.
    EVP_CIPHER_CTX_set_flags(ctx.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    // No IV given: the standard's initial value, checked on unwrap.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_wrap(), nullptr, key, nullptr, wrap ? 1 : 0) != 1)
        return false;
    std::vector<std::uint8_t> scratch(inLength + kOverhead);
    ScopedWipe wipe(scratch); // on every path out
    int updated = 0;
    if (EVP_CipherUpdate(ctx.get(), scratch.data(), &updated, in, static_cast<int>(inLength)) != 1 || updated <= 0)
        return false;
    int finished = 0;
    if (EVP_CipherFinal_ex(ctx.get(), scratch.data() + updated, &finished) != 1)
        return false;
    const std::size_t total = static_cast<std::size_t>(updated) + static_cast<std::size_t>(finished);
    // Wrapping 32 bytes must give exactly 40, and unwrapping 40 exactly 32; any other total fails.
    if (total != (wrap ? inLength + kOverhead : inLength - kOverhead) || total > capacity || !out)
        return false;
    std::memcpy(out, scratch.data(), total);
    outLength = total;
    return true;
}

} // namespace

bool Wrap(const std::uint8_t* key, const std::uint8_t* in, std::size_t inLength, std::uint8_t* out,
          std::size_t capacity, std::size_t& outLength)
{
    return Run(true, key, in, inLength, out, capacity, outLength);
}

bool Unwrap(const std::uint8_t* key, const std::uint8_t* in, std::size_t inLength, std::uint8_t* out,
            std::size_t capacity, std::size_t& outLength)
{
    return Run(false, key, in, inLength, out, capacity, outLength);
}

} // namespace AesKeyWrap
