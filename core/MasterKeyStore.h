#pragma once
// Table MK_TB: the session key wrapped under a key derived from the whole master key (rows: MasterKeyRows.h).
#include <cstdint>
#include <string>

#include "core/DbConnection.h"
#include "core/KeyDerivation.h"
#include "platform/Secure.h"

class MasterKeyStore {
public:
    MasterKeyStore() = default;
    ~MasterKeyStore() = default; // the connection closes itself; the key buffer wipes itself
    MasterKeyStore(const MasterKeyStore&) = delete;
    MasterKeyStore& operator=(const MasterKeyStore&) = delete;

    void Open();
    // True when a key row (or the digest scheme's row) is stored.
    bool HasMasterKey();
    // Stores a new session key wrapped under the key that `costs` derive from `text`; the costs are stored with
    // it and serve every later logon and change. false, nothing stored, when the cipher steps fail or a key is
    // already set.
    bool CreateMasterKey(const std::u16string& text, const KeyDerivation::Costs& costs = KeyDerivation::kDefaultCosts);
    // A vault of the digest scheme that accepts `text` is moved to the key row in the same write transaction,
    // whether or not the key can then be published.
    [[nodiscard]] bool Unlock(const std::u16string& text);
    // Unlock, telling a wrong key from a session block that cannot be written (no agent, or no block).
    enum class UnlockResult { LoggedOn, WrongKey, SessionUnavailable };
    UnlockResult TryUnlock(const std::u16string& text);
    // True when the new key is stored and the session block now holds the (unchanged) session key. The new key
    // row gets a fresh salt and the vault's costs (the default costs for a vault of the digest scheme).
    [[nodiscard]] bool ChangeMasterKey(const std::u16string& oldText, const std::u16string& newText);
    // The same change, telling a refused change (wrong old key, cipher failure: nothing stored) from one that is
    // stored but could not be published (no session block: no tray agent runs).
    enum class KeyChange { Refused, StoredNotPublished, StoredAndPublished };
    [[nodiscard]] KeyChange ReplaceMasterKey(const std::u16string& oldText, const std::u16string& newText);
    bool ResetMasterKey();
    void Close();

    sqlite3x::DbConnection& Connection() { return db_; }

private:
    bool RecoverSessionKey(const std::u16string& text);
    sqlite3x::DbConnection db_;
    SecureArray<16> sessionKey_;
};
