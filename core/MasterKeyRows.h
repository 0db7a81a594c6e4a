#pragma once
// The rows of table MK_TB.
//
// NUM 2, the key row: MK holds the derivation setting (KeyDerivation::Encode: Argon2id costs and salt), SK the
// session key wrapped (AES-256 key wrap) under the key derived from the whole master key. The wrap's integrity
// check is what tells a wrong master key.
// NUM 0 beside it is a placeholder with MK and SK NULL: "select * from MK_TB;" still meets it first, so any reader
// sees that a master key is set, and no digest matches it, so a program that knows only the digest scheme refuses
// every key instead of unwrapping anything.
//
// A vault of the digest scheme holds in NUM 0 a SHA-1 digest of half the key's bytes and the session key under
// AES-128 keyed by its first 8 characters, and may hold a check row NUM 1 (SHA-256 of the session key, SK NULL).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/DbConnection.h"

struct MasterKeyRows {
    static constexpr int kDigestRowNum = 0;
    static constexpr int kCheckRowNum = 1;
    static constexpr int kKeyRowNum = 2;

    bool hasDigestRow = false; // NUM 0, placeholder or not
    std::vector<std::uint8_t> digest, wrapped;
    bool hasCheckRow = false;
    std::vector<std::uint8_t> check; // as stored: a length other than 32 is damage
    bool hasKeyRow = false;
    std::vector<std::uint8_t> setting, sealed;

    // The first row of each NUM, in the order "select * from MK_TB;" gives them.
    static MasterKeyRows Read(sqlite3x::DbConnection& db);
    bool SameAs(const MasterKeyRows& other) const;

    // The digest scheme's row holds a digest (an empty MK is the placeholder).
    bool HoldsDigestScheme() const { return !hasKeyRow && hasDigestRow && !digest.empty(); }
};

// Inside the caller's transaction: NUM 0 becomes the placeholder (added when missing), the check row and any
// earlier key row go, and the key row of `setting` and `sealed` is written. Deleted bytes are overwritten
// (the connection runs with secure_delete).
void WriteKeyRow(sqlite3x::DbConnection& db, const std::vector<std::uint8_t>& setting, const std::uint8_t* sealed,
                 std::size_t sealedLength);
