#include "core/AesCbc.h"

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <openssl/evp.h>

#include "platform/Secure.h"

namespace AesCbc {

namespace {

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

} // namespace

bool Run(Direction direction, Padding padding, const std::uint8_t* key, const std::uint8_t* in, std::size_t inLength,
         std::uint8_t* out, std::size_t capacity, std::size_t& outLength)
{
    if (!key || (!in && inLength))
        return false;
    // EVP counts in int; the extra block is what padding may add.
    if (inLength > static_cast<std::size_t>(INT_MAX) - 2 * kBlockLength)
        return false;

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, kFixedIv, encrypt) != 1)
        return false;
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), padding == Padding::Pkcs7 ? 1 : 0) != 1)
        return false;

    // Update may write up to inLength + one block less one byte, Final up to one block.
    std::vector<std::uint8_t> scratch(inLength + 2 * kBlockLength);
    ScopedWipe wipe(scratch); // on every path out of Run
    int updated = 0;
    if (inLength && EVP_CipherUpdate(ctx.get(), scratch.data(), &updated, in, static_cast<int>(inLength)) != 1)
        return false;
    int finished = 0;
    if (EVP_CipherFinal_ex(ctx.get(), scratch.data() + updated, &finished) != 1)
        return false;

    const std::size_t total = static_cast<std::size_t>(updated) + static_cast<std::size_t>(finished);
    if (total > capacity || (total && !out))
        return false;
    if (total)
        std::memcpy(out, scratch.data(), total);
    outLength = total;
    return true;
}

} // namespace AesCbc
