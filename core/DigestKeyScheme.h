#pragma once
// Checking a master key against a vault of the digest scheme (see MasterKeyRows.h), as its rows allow.
#include <cstdint>
#include <string>

#include "core/DbConnection.h"
#include "core/MasterKeyRows.h"

namespace DigestKeyScheme {

// Checks `text` against the digest row and unwraps the session key into `key`. false for a wrong digest, a failed
// unwrap, fewer than 16 unwrapped bytes (of a longer result only the first 16 are the key), a session key that the
// check row rejects, or a damaged check row (not 32 bytes). Without a check row the stored site values must not
// refute the key: the digest alone passes keys that share its half of the text.
// Only the first 8 characters and the length of a key reach these rows: keys that agree in them all pass.
[[nodiscard]] bool RecoverSessionKey(sqlite3x::DbConnection& db, const MasterKeyRows& rows, const std::u16string& text,
                                     std::uint8_t* key /*16*/);

} // namespace DigestKeyScheme
