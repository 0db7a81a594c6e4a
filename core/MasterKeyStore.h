#pragma once
// Table MK_TB: the master key digest and the session key wrapped under the master key.
#include <cstdint>
#include <string>

#include "core/DbConnection.h"
#include "platform/Secure.h"

class MasterKeyStore {
public:
    MasterKeyStore() = default;
    ~MasterKeyStore() = default; // the connection closes itself; the key buffer wipes itself
    MasterKeyStore(const MasterKeyStore&) = delete;
    MasterKeyStore& operator=(const MasterKeyStore&) = delete;

    void Open();
    bool HasMasterKey();
    // Stores a new session key wrapped under `text`. false, nothing stored, when the cipher steps fail.
    bool CreateMasterKey(const std::u16string& text);
    [[nodiscard]] bool Unlock(const std::u16string& text);
    // Unlock, telling a wrong key from a session block that cannot be written (no agent, or no block).
    enum class UnlockResult { LoggedOn, WrongKey, SessionUnavailable };
    UnlockResult TryUnlock(const std::u16string& text);
    [[nodiscard]] bool ChangeMasterKey(const std::u16string& oldText, const std::u16string& newText);
    bool ResetMasterKey();
    void Close();

    sqlite3x::DbConnection& Connection() { return db_; }

private:
    sqlite3x::DbConnection db_;
    SecureArray<16> sessionKey_;
};
