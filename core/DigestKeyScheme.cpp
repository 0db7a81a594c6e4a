#include "core/DigestKeyScheme.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "core/AesCbc.h"
#include "core/Base64.h"
#include "core/DbCommand.h"
#include "core/DbReader.h"
#include "core/FieldList.h"
#include "core/KeyCipher.h"
#include "core/SiteTable.h"
#include "platform/Secure.h"

using sqlite3x::DbCommand;
using sqlite3x::DbConnection;

namespace DigestKeyScheme {

namespace {

constexpr std::size_t kCheckLength = 32;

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

// A vault without a check row has only the digest, which a key sharing its digested half passes; its stored site
// values are what can still tell the right session key from a wrong one. A wrong key makes a value pass both
// tests only by rare chance, so one value that passes proves the key. No value passing while some fail refutes it.
bool SitesRefute(DbConnection& db, const std::uint8_t* key)
{
    if (db.QueryInt("select count(*) from sqlite_master where name='Ledger';") == 0)
        return false;
    DbCommand select(db, "select SSO_VALUE from Ledger;");
    auto reader = select.OpenReader();
    std::size_t passed = 0, failed = 0;
    while (reader.Next()) {
        std::string value = reader.GetText(0);
        ++(ValueProvesKey(value, key) ? passed : failed);
        SecureWipe(value);
    }
    return passed == 0 && failed != 0;
}

} // namespace

bool RecoverSessionKey(DbConnection& db, const MasterKeyRows& rows, const std::u16string& text, std::uint8_t* key)
{
    if (!rows.HoldsDigestScheme() || (rows.hasCheckRow && rows.check.size() != kCheckLength))
        return false;
    std::uint8_t digest[KeyCipher::kDigestLength];
    std::size_t digestLength = 0;
    if (!KeyCipher::DigestMasterKey(text, digest, digestLength))
        return false;
    if (rows.digest.size() < KeyCipher::kDigestLength ||
        CRYPTO_memcmp(rows.digest.data(), digest, KeyCipher::kDigestLength) != 0)
        return false;

    std::vector<std::uint8_t> plain(std::max(rows.wrapped.size(), KeyCipher::kSessionKeyLength));
    ScopedWipe plainWipe(plain); // also when a database error leaves the proof
    std::size_t plainLength = 0;
    bool ok = KeyCipher::UnwrapSessionKey(text, rows.wrapped.data(), rows.wrapped.size(), plain.data(), plain.size(),
                                          plainLength) &&
              plainLength >= KeyCipher::kSessionKeyLength;
    if (ok && rows.hasCheckRow) {
        std::uint8_t check[kCheckLength];
        ok = CheckValueOf(plain.data(), check) && CRYPTO_memcmp(check, rows.check.data(), kCheckLength) == 0;
    } else if (ok) {
        ok = !SitesRefute(db, plain.data());
    }
    if (ok)
        std::memcpy(key, plain.data(), KeyCipher::kSessionKeyLength);
    return ok;
}

} // namespace DigestKeyScheme
