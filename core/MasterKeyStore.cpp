#include "core/MasterKeyStore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "core/AesCbc.h"
#include "core/Base64.h"
#include "core/DbCommand.h"
#include "core/DbReader.h"
#include "core/DbTransaction.h"
#include "core/FieldList.h"
#include "core/KeyCipher.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "core/VaultPaths.h"
#include "platform/Secure.h"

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
    bool hasCheck = false;
    std::vector<std::uint8_t> check; // as stored: a length other than 32 is damage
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
        } else if (num == kCheckRowNum && !rows.hasCheck) {
            rows.hasCheck = true;
            rows.check = reader.GetBlob(1);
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

// A site value under `key` proves it when it decrypts with valid padding and decodes to a field list.
bool ValueProvesKey(const std::string& value, const std::uint8_t* key)
{
    if (value.size() >= SiteTable::kValueBufferSize)
        return false;
    SecureArray<SiteTable::kValueBufferSize> decoded;
    SecureArray<SiteTable::kValueBufferSize> plain;
    std::size_t decodedLength = 0;
    std::size_t plainLength = 0;
    if (!Base64Decode(value, decoded.data(), decoded.size(), decodedLength) || decodedLength == 0 ||
        decodedLength % AesCbc::kBlockLength != 0 ||
        !AesCbc::Run(AesCbc::Direction::Decrypt, AesCbc::Padding::Pkcs7, key, decoded.data(), decodedLength,
                     plain.data(), plain.size(), plainLength))
        return false;
    std::optional<FieldList> list = DecodeFieldList(plain.data(), plainLength);
    if (list)
        WipeFieldList(*list);
    return list.has_value();
}

enum class Proof { NothingToProve, Proven, PartlyProven, Refuted };

// A vault without a check row has only the digest, which a near-miss key passes; its stored site values are
// what can still tell the right session key from a wrong one. A wrong key makes a value pass both tests only
// by rare chance, so one value that passes proves the key; a value that fails under a proven key is damaged.
Proof ProveAgainstSites(DbConnection& db, const std::uint8_t* key)
{
    if (db.QueryInt("select count(*) from sqlite_master where name='Ledger';") == 0)
        return Proof::NothingToProve;
    DbCommand select(db, "select SSO_VALUE from Ledger;");
    auto reader = select.OpenReader();
    std::size_t passed = 0, failed = 0;
    while (reader.Next()) {
        std::string value = reader.GetText(0);
        ++(ValueProvesKey(value, key) ? passed : failed);
        SecureWipe(value);
    }
    if (passed == 0)
        return failed == 0 ? Proof::NothingToProve : Proof::Refuted;
    return failed == 0 ? Proof::Proven : Proof::PartlyProven;
}

void InsertCheckRow(DbConnection& db, const std::uint8_t* check /*32*/)
{
    DbCommand insert(db, u"insert into MK_TB values(?,?,?);"); // SK left unbound: NULL
    insert.BindInt(1, kCheckRowNum);
    insert.BindBlob(2, check, kCheckLength);
    insert.Execute();
}

// Checks `text` against the key row and unwraps the session key into `key`. false for a missing row, a wrong
// digest, a failed unwrap, fewer than 16 unwrapped bytes (of a longer result only the first 16 are the key), a
// session key that the check value rejects, or a damaged check row (not 32 bytes). A vault without a check row
// gets one once every stored site value has proven the key; with no site stored there is nothing to prove.
bool RecoverSessionKey(DbConnection& db, const std::u16string& text, std::uint8_t* key /*16*/)
{
    std::uint8_t digest[KeyCipher::kDigestLength];
    std::size_t digestLength = 0;
    if (!KeyCipher::DigestMasterKey(text, digest, digestLength))
        return false;
    const KeyRows rows = ReadKeyRows(db);
    if (rows.hasCheck && rows.check.size() != kCheckLength)
        return false;
    if (!rows.hasKey || rows.digest.size() < KeyCipher::kDigestLength ||
        CRYPTO_memcmp(rows.digest.data(), digest, KeyCipher::kDigestLength) != 0)
        return false;

    std::vector<std::uint8_t> plain(std::max(rows.wrapped.size(), KeyCipher::kSessionKeyLength));
    ScopedWipe plainWipe(plain); // also when a database error leaves the proof
    std::size_t plainLength = 0;
    bool ok = KeyCipher::UnwrapSessionKey(text, rows.wrapped.data(), rows.wrapped.size(), plain.data(), plain.size(),
                                          plainLength) &&
              plainLength >= KeyCipher::kSessionKeyLength;
    std::uint8_t check[kCheckLength];
    if (ok)
        ok = CheckValueOf(plain.data(), check);
    if (ok && rows.hasCheck) {
        ok = CRYPTO_memcmp(check, rows.check.data(), kCheckLength) == 0;
    } else if (ok) {
        switch (ProveAgainstSites(db, plain.data())) {
        case Proof::Refuted:
            ok = false;
            break;
        case Proof::Proven: {
            InTransaction(db, [&] {
                // Another program may have proven it meanwhile.
                if (db.QueryInt("select count(*) from MK_TB where NUM=1;") == 0)
                    InsertCheckRow(db, check);
            });
            break;
        }
        case Proof::PartlyProven: // the key is right, but the check value waits for a vault without damage
        case Proof::NothingToProve:
            break;
        }
    }
    if (ok)
        std::memcpy(key, plain.data(), KeyCipher::kSessionKeyLength);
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
        DbCommand insert(db_, u"insert into MK_TB values(?,?,?);");
        insert.BindInt(1, kKeyRowNum);
        insert.BindBlob(2, digest, digestLength);
        insert.BindBlob(3, wrapped, wrappedLength);
        insert.Execute();
        InsertCheckRow(db_, check);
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
