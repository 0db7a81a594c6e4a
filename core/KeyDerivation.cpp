/*
 * Builds, stores, reads and applies the Argon2id setting. NewSetting checks the costs and draws a
 * salt. Encode writes a 13-byte header and then the salt, and Decode reverses it, refusing a wrong
 * size, an unknown format byte or costs that AreUsable rejects. Derive checks the setting again
 * and hashes the master key's UTF-16LE bytes into a 32-byte key, holding the text copy and the
 * result in wiping holders.
 */
#include "core/KeyDerivation.h"

#include <algorithm>

#include <argon2.h>
#include <openssl/rand.h>

#include "platform/Secure.h"
#include "platform/Text.h"

namespace KeyDerivation {

namespace {

constexpr std::uint8_t kFormat = 1;
// One format byte plus three 4-byte costs, so a stored setting is 13+16 = 29 to 13+64 = 77 bytes
// long.
constexpr std::size_t kHeaderLength = 1 + 3 * 4;
constexpr std::size_t kMinSaltLength = 16;
constexpr std::size_t kMaxSaltLength = 64;

// Low byte first: 65536 (0x00010000) is written as 00 00 01 00.
void PutNumber(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Reads 4 bytes little-endian. The caller ensures they exist: Decode's size check guarantees at
// least 29 bytes, so offsets 1, 5 and 9 all fall inside the header.
std::uint32_t GetNumber(const std::uint8_t* in)
{
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

} // namespace

bool AreUsable(const Costs& costs)
{
    // The lane bounds are tested before 8 * lanes is used, so that product stays small. For
    // example, 2 lanes need at least 16 KiB; the upper bound is 4194304 KiB.
    return costs.passes >= 1 && costs.passes <= 64 && costs.lanes >= 1 && costs.lanes <= 16 &&
           costs.memoryKiB >= 8 * costs.lanes && costs.memoryKiB <= 4u * 1024 * 1024;
}

std::optional<Setting> NewSetting(const Costs& costs)
{
    if (!AreUsable(costs))
        return std::nullopt;
    Setting setting{costs, std::vector<std::uint8_t>(kSaltLength)};
    if (RAND_bytes(setting.salt.data(), static_cast<int>(setting.salt.size())) != 1)
        return std::nullopt;
    return setting;
}

std::vector<std::uint8_t> Encode(const Setting& setting)
{
    std::vector<std::uint8_t> out{kFormat};
    PutNumber(out, setting.costs.passes);
    PutNumber(out, setting.costs.memoryKiB);
    PutNumber(out, setting.costs.lanes);
    out.insert(out.end(), setting.salt.begin(), setting.salt.end());
    return out;
}

std::optional<Setting> Decode(const std::vector<std::uint8_t>& stored)
{
    // Accepts sizes 29 to 77 only; anything shorter could not hold the header and the smallest
    // salt.
    if (stored.size() < kHeaderLength + kMinSaltLength || stored.size() > kHeaderLength + kMaxSaltLength ||
        stored[0] != kFormat)
        return std::nullopt;
    Setting setting;
    // Offsets 1, 5 and 9 are passes, memory and lanes, the same order Encode writes them.
    setting.costs = {GetNumber(&stored[1]), GetNumber(&stored[5]), GetNumber(&stored[9])};
    if (!AreUsable(setting.costs))
        return std::nullopt;
    setting.salt.assign(stored.begin() + kHeaderLength, stored.end());
    return setting;
}

bool Derive(const std::u16string& masterKey, const Setting& setting, std::uint8_t* key)
{
    // The costs are checked again because a caller may build a Setting by hand. The size bound
    // keeps the byte count (2 per code unit) within 0x7FFFFFFF.
    if (!key || !AreUsable(setting.costs) || setting.salt.size() < kMinSaltLength || masterKey.size() > 0x7FFFFFFF / 2)
        return false;
    std::vector<std::uint8_t> text = platform::ToUtf16Le(masterKey); // every code unit, nothing cut
    ScopedWipe wipeText(text);
    SecureArray<kKeyLength> derived;
    // The library wipes its working memory before freeing it.
    const int rc =
        argon2id_hash_raw(setting.costs.passes, setting.costs.memoryKiB, setting.costs.lanes, text.data(), text.size(),
                          setting.salt.data(), setting.salt.size(), derived.data(), derived.size());
    if (rc != ARGON2_OK)
        return false;
    // The caller's buffer is written only after success, so a library failure leaves `key`
    // untouched.
    std::copy(derived.bytes.begin(), derived.bytes.end(), key);
    return true;
}

} // namespace KeyDerivation
