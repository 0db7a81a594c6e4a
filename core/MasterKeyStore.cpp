#include "core/MasterKeyStore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "core/DbCommand.h"
#include "core/DbReader.h"
#include "core/DbTransaction.h"
#include "core/KeyCipher.h"
#include "core/SessionKeyMapping.h"
#include "core/VaultPaths.h"

using sqlite3x::DbCommand;
using sqlite3x::DbConnection;
using sqlite3x::ExecuteInTransaction;
using sqlite3x::InTransaction;

namespace {

// MK_TB holds the key row (NUM 0: digest, wrapped session key). Vaults created here also hold a check row
// (NUM 1: SHA-256 of the session key in MK, SK NULL), inserted after the key row in the same transaction, so
// "select * from MK_TB;" still meets the key row first and "Delete from MK_TB;" removes both. The digest covers
// only half of an 8-character key, so it alone cannot tell a wrong key from the right one; the check value can.
constexpr int kKeyRowNum = 0;
constexpr int kCheckRowNum = 1;
constexpr std::size_t kCheckLength = 32;

struct KeyRows {
    bool hasKey = false;
    std::vector<std::uint8_t> digest;
    std::vector<std::uint8_t> wrapped;
    std::vector<std::uint8_t> check; // empty in a vault without a check row
};

KeyRows ReadKeyRows(DbConnection& db)
{
    KeyRows rows;
    DbCommand select(db, u"select * from MK_TB;");
    auto reader = select.OpenReader();
    while (reader.Next()) {
        const int num = reader.GetInt(0);
        if (num == kKeyRowNum && !rows.hasKey) {
            rows.hasKey = true;
            rows.digest = reader.GetBlob(1);
            rows.wrapped = reader.GetBlob(2);
        } else if (num == kCheckRowNum && rows.check.empty()) {
            auto value = reader.GetBlob(1);
            if (value.size() == kCheckLength)
                rows.check = std::move(value);
        }
    }
    return rows;
}

bool CheckValueOf(const std::uint8_t* sessionKey, std::uint8_t* check /*32*/)
{
    unsigned int length = 0;
    return EVP_Digest(sessionKey, KeyCipher::kSessionKeyLength, check, &length, EVP_sha256(), nullptr) == 1 &&
           length == kCheckLength;
}

// Checks `text` against the key row and unwraps the session key into `key`. false for a missing row, a wrong
// digest, a failed unwrap, fewer than 16 unwrapped bytes (of a longer result only the first 16 are the key), or a
// session key that the check value rejects.
bool RecoverSessionKey(DbConnection& db, const std::u16string& text, std::uint8_t* key /*16*/)
{
    std::uint8_t digest[KeyCipher::kDigestLength];
    std::size_t digestLength = 0;
    if (!KeyCipher::DigestMasterKey(text, digest, digestLength))
        return false;
    const KeyRows rows = ReadKeyRows(db);
    if (!rows.hasKey || rows.digest.size() < KeyCipher::kDigestLength ||
        CRYPTO_memcmp(rows.digest.data(), digest, KeyCipher::kDigestLength) != 0)
        return false;

    std::vector<std::uint8_t> plain(std::max(rows.wrapped.size(), KeyCipher::kSessionKeyLength));
    std::size_t plainLength = 0;
    bool ok = KeyCipher::UnwrapSessionKey(text, rows.wrapped.data(), rows.wrapped.size(), plain.data(), plain.size(),
                                          plainLength) &&
              plainLength >= KeyCipher::kSessionKeyLength;
    if (ok && !rows.check.empty()) {
        std::uint8_t check[kCheckLength];
        ok = CheckValueOf(plain.data(), check) && CRYPTO_memcmp(check, rows.check.data(), kCheckLength) == 0;
    }
    if (ok)
        std::memcpy(key, plain.data(), KeyCipher::kSessionKeyLength);
    SecureWipe(plain);
    return ok;
}

} // namespace

void MasterKeyStore::Open()
{
    db_.Open(VaultPaths::OpenableDatabasePath());
    if (db_.QueryInt(u"select count(*) from sqlite_master where name='MK_TB';") == 0)
        db_.Execute(u"create table MK_TB(NUM,MK,SK);");
}

bool MasterKeyStore::HasMasterKey()
{
    return ReadKeyRows(db_).hasKey;
}

bool MasterKeyStore::CreateMasterKey(const std::u16string& text)
{
    ScopedWipe wipe(sessionKey_); // the key buffer holds it for one operation only
    if (!KeyCipher::NewSessionKey(sessionKey_.data()))
        return false;
    std::uint8_t wrapped[KeyCipher::kSessionKeyLength];
    std::size_t wrappedLength = 0;
    if (!KeyCipher::WrapSessionKey(text, sessionKey_.data(), sessionKey_.size(), wrapped, sizeof wrapped,
                                   wrappedLength))
        return false;
    std::uint8_t digest[KeyCipher::kDigestLength];
    std::size_t digestLength = 0;
    if (!KeyCipher::DigestMasterKey(text, digest, digestLength))
        return false;
    std::uint8_t check[kCheckLength];
    if (!CheckValueOf(sessionKey_.data(), check))
        return false;

    InTransaction(db_, [&] {
        DbCommand key(db_, u"insert into MK_TB values(?,?,?);");
        key.BindInt(1, kKeyRowNum);
        key.BindBlob(2, digest, digestLength);
        key.BindBlob(3, wrapped, wrappedLength);
        key.Execute();
        DbCommand checkRow(db_, u"insert into MK_TB values(?,?,?);"); // SK left unbound: NULL
        checkRow.BindInt(1, kCheckRowNum);
        checkRow.BindBlob(2, check, sizeof check);
        checkRow.Execute();
    });
    return true;
}

bool MasterKeyStore::Unlock(const std::u16string& text)
{
    return TryUnlock(text) == UnlockResult::LoggedOn;
}

MasterKeyStore::UnlockResult MasterKeyStore::TryUnlock(const std::u16string& text)
{
    ScopedWipe wipe(sessionKey_); // the key buffer holds it for one operation only
    if (!RecoverSessionKey(db_, text, sessionKey_.data()))
        return UnlockResult::WrongKey;
    return SessionKeyMapping::Publish(sessionKey_.data()) ? UnlockResult::LoggedOn : UnlockResult::SessionUnavailable;
}

bool MasterKeyStore::ChangeMasterKey(const std::u16string& oldText, const std::u16string& newText)
{
    return ReplaceMasterKey(oldText, newText) == KeyChange::StoredAndPublished;
}

MasterKeyStore::KeyChange MasterKeyStore::ReplaceMasterKey(const std::u16string& oldText, const std::u16string& newText)
{
    ScopedWipe wipe(sessionKey_); // the key buffer holds it for one operation only
    if (!RecoverSessionKey(db_, oldText, sessionKey_.data()))
        return KeyChange::Refused;
    std::uint8_t wrapped[KeyCipher::kSessionKeyLength];
    std::size_t wrappedLength = 0;
    if (!KeyCipher::WrapSessionKey(newText, sessionKey_.data(), sessionKey_.size(), wrapped, sizeof wrapped,
                                   wrappedLength))
        return KeyChange::Refused;
    std::uint8_t digest[KeyCipher::kDigestLength];
    std::size_t digestLength = 0;
    if (!KeyCipher::DigestMasterKey(newText, digest, digestLength))
        return KeyChange::Refused;

    // The session key stays the same, so the check row stays valid as it is.
    ExecuteInTransaction(db_, u"Update MK_TB set MK=?,SK=? where NUM=0;", [&](DbCommand& update) {
        update.BindBlob(1, digest, digestLength);
        update.BindBlob(2, wrapped, wrappedLength);
    });
    return SessionKeyMapping::Publish(sessionKey_.data()) ? KeyChange::StoredAndPublished
                                                          : KeyChange::StoredNotPublished;
}

bool MasterKeyStore::ResetMasterKey()
{
    SessionKeyMapping::Clear(); // no block (agent not running): nothing to clear
    ExecuteInTransaction(db_, u"Delete from MK_TB;");
    return true;
}

void MasterKeyStore::Close()
{
    db_.Close();
}
