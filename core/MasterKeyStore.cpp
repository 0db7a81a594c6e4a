#include "core/MasterKeyStore.h"

#include <cstring>
#include <optional>
#include <vector>

#include "core/AesKeyWrap.h"
#include "core/DbTransaction.h"
#include "core/DigestKeyScheme.h"
#include "core/KeyCipher.h"
#include "core/KeyDerivation.h"
#include "core/MasterKeyRows.h"
#include "core/SessionKeyMapping.h"
#include "core/VaultPaths.h"
#include "platform/Secure.h"

using sqlite3x::DbConnection;
using sqlite3x::DbTransaction;
using sqlite3x::ExecuteInTransaction;

namespace {

constexpr std::size_t kSealedLength = KeyCipher::kSessionKeyLength + AesKeyWrap::kOverhead;

// The session key wrapped under the key `setting` derives from `text`.
struct SealedKey {
    std::vector<std::uint8_t> setting; // as stored
    std::uint8_t sealed[kSealedLength] = {};
};

std::optional<SealedKey> Seal(const std::u16string& text, const KeyDerivation::Costs& costs,
                              const std::uint8_t* sessionKey)
{
    const std::optional<KeyDerivation::Setting> setting = KeyDerivation::NewSetting(costs);
    SecureArray<KeyDerivation::kKeyLength> derived;
    if (!setting || !KeyDerivation::Derive(text, *setting, derived.data()))
        return std::nullopt;
    SealedKey result;
    std::size_t length = 0;
    if (!AesKeyWrap::Wrap(derived.data(), sessionKey, KeyCipher::kSessionKeyLength, result.sealed, sizeof result.sealed,
                          length) ||
        length != kSealedLength)
        return std::nullopt;
    result.setting = KeyDerivation::Encode(*setting);
    return result;
}

// Unwraps the key row's session key with the key derived from `text`. A wrong key fails the wrap's check.
bool Unseal(const MasterKeyRows& rows, const std::u16string& text, std::uint8_t* key /*16*/)
{
    const std::optional<KeyDerivation::Setting> setting = KeyDerivation::Decode(rows.setting);
    if (!rows.hasKeyRow || !setting || rows.sealed.size() != kSealedLength)
        return false;
    SecureArray<KeyDerivation::kKeyLength> derived;
    SecureArray<KeyCipher::kSessionKeyLength> plain;
    std::size_t length = 0;
    if (!KeyDerivation::Derive(text, *setting, derived.data()) ||
        !AesKeyWrap::Unwrap(derived.data(), rows.sealed.data(), rows.sealed.size(), plain.data(), plain.size(),
                            length) ||
        length != KeyCipher::kSessionKeyLength)
        return false;
    std::memcpy(key, plain.data(), plain.size());
    return true;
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
    const MasterKeyRows rows = MasterKeyRows::Read(db_);
    return rows.hasKeyRow || rows.hasDigestRow;
}

bool MasterKeyStore::CreateMasterKey(const std::u16string& text, const KeyDerivation::Costs& costs)
{
    ScopedWipe wipe(sessionKey_); // the key buffer holds it for one operation only
    if (!KeyCipher::NewSessionKey(sessionKey_.data()))
        return false;
    const std::optional<SealedKey> sealed = Seal(text, costs, sessionKey_.data());
    if (!sealed)
        return false;
    DbTransaction transaction(db_);
    transaction.BeginImmediate();
    const MasterKeyRows rows = MasterKeyRows::Read(db_);
    if (rows.hasKeyRow || rows.hasDigestRow) { // set by another program meanwhile: its sites stay readable
        transaction.Rollback();
        return false;
    }
    WriteKeyRow(db_, sealed->setting, sealed->sealed, sizeof sealed->sealed);
    transaction.Commit();
    return true;
}

// Recovers the session key into the key buffer. A vault of the digest scheme is checked the cheap way first, then
// sealed under a key derived from the whole of `text` outside any lock, and moved to the key row in one write
// transaction that first reads the rows again: a kill at any point leaves either the digest rows or the key row.
bool MasterKeyStore::RecoverSessionKey(const std::u16string& text)
{
    const MasterKeyRows rows = MasterKeyRows::Read(db_);
    if (!rows.HoldsDigestScheme())
        return Unseal(rows, text, sessionKey_.data());
    if (!DigestKeyScheme::RecoverSessionKey(db_, rows, text, sessionKey_.data()))
        return false;
    const std::optional<SealedKey> sealed = Seal(text, KeyDerivation::kDefaultCosts, sessionKey_.data());
    if (!sealed)
        return true; // the key is right; the move waits for a logon that can derive (memory)

    DbTransaction transaction(db_);
    transaction.BeginImmediate();
    const MasterKeyRows now = MasterKeyRows::Read(db_);
    if (!now.SameAs(rows)) { // another program moved or changed the key meanwhile: take what is stored now
        transaction.Rollback();
        return now.HoldsDigestScheme() ? false : Unseal(now, text, sessionKey_.data());
    }
    WriteKeyRow(db_, sealed->setting, sealed->sealed, sizeof sealed->sealed);
    transaction.Commit();
    return true;
}

bool MasterKeyStore::Unlock(const std::u16string& text)
{
    return TryUnlock(text) == UnlockResult::LoggedOn;
}

MasterKeyStore::UnlockResult MasterKeyStore::TryUnlock(const std::u16string& text)
{
    ScopedWipe wipe(sessionKey_); // the key buffer holds it for one operation only
    if (!RecoverSessionKey(text))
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
    const MasterKeyRows rows = MasterKeyRows::Read(db_);
    const bool digestScheme = rows.HoldsDigestScheme();
    const bool recovered = digestScheme ? DigestKeyScheme::RecoverSessionKey(db_, rows, oldText, sessionKey_.data())
                                        : Unseal(rows, oldText, sessionKey_.data());
    if (!recovered)
        return KeyChange::Refused;
    const std::optional<KeyDerivation::Setting> current = KeyDerivation::Decode(rows.setting);
    const KeyDerivation::Costs costs = digestScheme || !current ? KeyDerivation::kDefaultCosts : current->costs;
    const std::optional<SealedKey> sealed = Seal(newText, costs, sessionKey_.data());
    if (!sealed)
        return KeyChange::Refused;

    // The session key stays the same, so every site value stays readable.
    DbTransaction transaction(db_);
    transaction.BeginImmediate();
    if (!MasterKeyRows::Read(db_).SameAs(rows)) { // changed by another program meanwhile: the old key is stale
        transaction.Rollback();
        return KeyChange::Refused;
    }
    WriteKeyRow(db_, sealed->setting, sealed->sealed, sizeof sealed->sealed);
    transaction.Commit();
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
