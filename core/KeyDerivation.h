#pragma once
// The key that wraps the session key, derived from the whole master key: Argon2id (version 1.3) over every
// code unit of the key's UTF-16LE text, with a random salt and costs that each vault stores with its key row.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KeyDerivation {

struct Costs {
    std::uint32_t passes = 0;    // Argon2 t
    std::uint32_t memoryKiB = 0; // Argon2 m
    std::uint32_t lanes = 0;     // Argon2 p, each lane on its own thread
    bool operator==(const Costs& other) const
    {
        return passes == other.passes && memoryKiB == other.memoryKiB && lanes == other.lanes;
    }
};

// What a new vault gets: a few hundred milliseconds and 64 MiB on a two-core machine (bench/keyscheme.sh).
inline constexpr Costs kDefaultCosts{3, 64 * 1024, 2};

inline constexpr std::size_t kKeyLength = 32;  // an AES-256 key
inline constexpr std::size_t kSaltLength = 32; // written; stored salts of 16 to 64 bytes are read

// The derivation as stored in a key row: the costs and the salt.
struct Setting {
    Costs costs;
    std::vector<std::uint8_t> salt;
};

// Costs the library accepts and this program is willing to spend: at least 1 pass, 1 to 16 lanes and 8 KiB per
// lane, at most 64 passes and 4 GiB. A stored setting outside them reads as damage.
[[nodiscard]] bool AreUsable(const Costs& costs);

// A setting with `costs` and a fresh salt from the system's CSPRNG; nullopt when the costs are not usable or no
// randomness is to be had.
[[nodiscard]] std::optional<Setting> NewSetting(const Costs& costs);

// The stored form: a format byte (1), the three costs as 32-bit little-endian numbers, then the salt.
std::vector<std::uint8_t> Encode(const Setting& setting);
// nullopt for an unknown format, a salt outside 16..64 bytes, or unusable costs.
std::optional<Setting> Decode(const std::vector<std::uint8_t>& stored);

// Argon2id over the UTF-16LE text of `masterKey`. false when the library fails (memory, unusable setting).
[[nodiscard]] bool Derive(const std::u16string& masterKey, const Setting& setting, std::uint8_t* key /*32*/);

} // namespace KeyDerivation
