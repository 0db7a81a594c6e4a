#include "core/MasterKeyStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sqlite3.h>

#include "core/DatabaseError.h"
#include "core/KeyDerivation.h"
#include "core/SessionKeyMapping.h"
#include "tests/helpers/QuickKeyCosts.h"
#include "tests/helpers/RawVault.h"
#include "tests/helpers/TempHome.h"

namespace {

using testing_support::Bytes;
using testing_support::Cipher;
using testing_support::kQuickKeyCosts;
using testing_support::MasterKeyDigest;
using testing_support::RawVault;
using testing_support::Row;
using testing_support::Sha256;
using testing_support::SiteValue;
using testing_support::Unseal;

bool Contains(const std::string& haystack, const Bytes& needle)
{
    const std::string bytes(needle.begin(), needle.end());
    return haystack.find(bytes) != std::string::npos;
}

std::optional<Bytes> Published()
{
    Bytes key(16);
    if (SessionKeyMapping::ReadSessionKey(key.data()) == 0)
        return std::nullopt;
    return key;
}

const std::u16string kMasterKey = u"abcdefgh";

// NUM 0 beside a key row: MK and SK NULL.
const Row kPlaceholder{0, {}, std::nullopt};

// The costs stored in a key row's MK.
KeyDerivation::Costs CostsOf(const Row& keyRow)
{
    const auto setting = KeyDerivation::Decode(keyRow.mk);
    return setting ? setting->costs : KeyDerivation::Costs{};
}

// A vault of the digest scheme as stored: the digest row, and the check row when asked for.
void PlantDigestVault(RawVault& raw, const std::u16string& key, const Bytes& sessionKey, bool checkRow)
{
    raw.Exec("Delete from MK_TB;");
    raw.Insert(0, MasterKeyDigest(key), Cipher(true, key, sessionKey));
    if (checkRow) {
        raw.Insert(1, Sha256(sessionKey), {});
        raw.Exec("Update MK_TB set SK=NULL where NUM=1;");
    }
}

// The rows of a vault of the key row: the placeholder, then the key row with a 16-byte key wrapped.
void ExpectKeyRow(const std::vector<Row>& rows)
{
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], kPlaceholder);
    EXPECT_EQ(rows[1].num, 2);
    ASSERT_TRUE(rows[1].sk.has_value());
    EXPECT_EQ(rows[1].sk->size(), 24u);
}

// The same, holding `sessionKey` under the whole of `key` as an independent reader finds (one more derivation).
void ExpectKeyRowFor(const std::vector<Row>& rows, const std::u16string& key, const Bytes& sessionKey)
{
    ExpectKeyRow(rows);
    if (rows.size() == 2 && rows[1].sk) {
        EXPECT_EQ(Unseal(key, rows[1].mk, *rows[1].sk), sessionKey);
    }
}

class MasterKeyStoreTest : public testing::Test {
protected:
    testing_support::TempHome home;
};

TEST_F(MasterKeyStoreTest, OpenCreatesTheTableOnceInAnOwnerOnlyVault)
{
    {
        MasterKeyStore store;
        store.Open();
        EXPECT_FALSE(store.HasMasterKey());
        store.Close();
    }
    struct stat info {};
    ASSERT_EQ(::stat(home.VaultFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    MasterKeyStore again;
    EXPECT_NO_THROW(again.Open());
    RawVault raw(home.VaultFile());
    EXPECT_TRUE(raw.Rows().empty());
    again.Close();
}

// No documents folder: no temporary database that would "store" a key and lose it at once.
TEST_F(MasterKeyStoreTest, WithoutADocumentsFolderOpenRefusesAndSaysWhy)
{
    unsetenv("HOME");
    MasterKeyStore store;
    EXPECT_THAT([&] { store.Open(); }, testing::ThrowsMessage<sqlite3x::database_error>(testing::StrEq(
                                           "unable to open database: there is no documents folder (HOME is not set)")));
}

// A data folder or vault that another user owns or may write (a shared documents folder): refused before a
// byte is read or written, with the path and the reason.
TEST_F(MasterKeyStoreTest, AVaultInSomeoneElsesReachIsRefused)
{
    const std::string folder = home.DataFolder(), file = home.VaultFile();
    const uid_t other = geteuid() + 4242;
    struct Case {
        const char* name;
        std::function<int()> plant; // 0 when planted
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"folder open to all", [&] { return chmod(folder.c_str(), 0777); }, folder, "it can be written by other users"},
        {"sticky shared folder", [&] { return chmod(folder.c_str(), 01777); }, folder,
         "it can be written by other users"},
        {"group may write the folder", [&] { return chmod(folder.c_str(), 0770); }, folder,
         "it can be written by other users"},
        {"vault open to all", [&] { return chmod(file.c_str(), 0666); }, file, "it can be written by other users"},
        {"another user's folder", [&] { return chown(folder.c_str(), other, static_cast<gid_t>(-1)); }, folder,
         "it is owned by another user"},
        {"another user's vault", [&] { return chown(file.c_str(), other, static_cast<gid_t>(-1)); }, file,
         "it is owned by another user"},
    };
    for (const Case& c : cases) {
        if (std::string(c.name).find("another user") != std::string::npos && geteuid() != 0)
            continue; // only root can hand a file to another user; the mode cases run everywhere
        testing_support::WriteFile(file, "");
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        ASSERT_EQ(c.plant(), 0) << c.name;
        MasterKeyStore store;
        EXPECT_THAT([&] { store.Open(); }, testing::ThrowsMessage<sqlite3x::database_error>(
                                               testing::StrEq("unable to open database: " + c.path + ": " + c.reason)))
            << c.name;
        EXPECT_EQ(testing_support::ReadFile(file), "") << c.name << ": nothing written into it";
        ASSERT_EQ(chown(folder.c_str(), geteuid(), static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(chown(file.c_str(), geteuid(), static_cast<gid_t>(-1)), 0);
    }
}

TEST_F(MasterKeyStoreTest, RoundTripIsReadableByAnIndependentReader)
{
    const auto agent = SessionKeyMapping::Create();
    ASSERT_TRUE(agent);
    MasterKeyStore store;
    store.Open();
    ASSERT_TRUE(store.CreateMasterKey(kMasterKey, kQuickKeyCosts));
    EXPECT_TRUE(store.HasMasterKey());
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn()); // creating does not log on
    EXPECT_FALSE(store.CreateMasterKey(u"second key", kQuickKeyCosts)) << "a set key is never replaced";

    RawVault raw(home.VaultFile());
    const auto created = raw.Rows();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0], kPlaceholder); // first, as every reader of the vault meets it; no digest matches it
    EXPECT_EQ(CostsOf(created[1]), kQuickKeyCosts);
    EXPECT_EQ(created[1].mk.size(), 13u + 32u) << "format, three costs, a 32-byte salt";
    const auto sessionKey = Unseal(kMasterKey, created[1].mk, *created[1].sk);
    ASSERT_TRUE(sessionKey.has_value());

    ASSERT_TRUE(store.Unlock(kMasterKey));
    EXPECT_EQ(Published(), sessionKey);

    ASSERT_TRUE(SessionKeyMapping::Clear());
    const std::u16string newKey = u"new master key";
    ASSERT_TRUE(store.ChangeMasterKey(kMasterKey, newKey));
    EXPECT_EQ(Published(), sessionKey);
    const auto changed = raw.Rows();
    ExpectKeyRowFor(changed, newKey, *sessionKey);
    EXPECT_EQ(CostsOf(changed[1]), kQuickKeyCosts) << "a change keeps the vault's costs";
    const Bytes oldSalt(created[1].mk.begin() + 13, created[1].mk.end());
    const Bytes newSalt(changed[1].mk.begin() + 13, changed[1].mk.end());
    EXPECT_NE(newSalt, oldSalt);
    const std::string changedFile = testing_support::ReadFile(home.VaultFile());
    EXPECT_TRUE(Contains(changedFile, *changed[1].sk));
    EXPECT_FALSE(Contains(changedFile, *created[1].sk)) << "the old row is gone, free space included";
    EXPECT_FALSE(Contains(changedFile, oldSalt));

    ASSERT_TRUE(SessionKeyMapping::Clear());
    EXPECT_FALSE(store.Unlock(kMasterKey));
    ASSERT_TRUE(store.Unlock(newKey));
    EXPECT_EQ(Published(), sessionKey);

    EXPECT_TRUE(store.ResetMasterKey());
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
    EXPECT_FALSE(store.HasMasterKey());
    EXPECT_TRUE(raw.Rows().empty());
    store.Close();
    const std::string file = testing_support::ReadFile(home.VaultFile());
    EXPECT_FALSE(Contains(file, *changed[1].sk)); // deleted keys do not linger in free pages
    EXPECT_FALSE(Contains(file, newSalt));
}

// Every character of the key counts, in a vault made with it, in one moved from the digest scheme at its first
// logon, and after a change of key; wrong keys publish nothing and change nothing.
TEST_F(MasterKeyStoreTest, TheWholeKeyCounts)
{
    const std::u16string key = u"Key-adv2-123";
    const Bytes sessionKey = {7, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const std::u16string wrongKeys[] = {
        u"Key-adv2-XYZ",  // the same first 8 characters and length: the digest scheme could not tell them apart
        u"Key-adv2-12",   // a prefix
        u"Key-adv2-1234", // longer
        u"Key-adX2-123",  // a near miss within the first 8 characters
        u"",
    };
    struct Vault {
        const char* name;
        std::function<void(MasterKeyStore&, RawVault&)> make;
        bool tryChanges; // a vault of the default costs spends a derivation on each try: its logons suffice
    } vaults[] = {
        {"made with the key",
         [&](MasterKeyStore& store, RawVault&) { ASSERT_TRUE(store.CreateMasterKey(key, kQuickKeyCosts)); }, true},
        {"moved from the digest scheme",
         [&](MasterKeyStore& store, RawVault& raw) {
             PlantDigestVault(raw, key, sessionKey, true);
             ASSERT_TRUE(store.Unlock(key));
             EXPECT_EQ(Published(), sessionKey);
             ExpectKeyRow(raw.Rows());
         },
         false},
        {"changed to the key",
         [&](MasterKeyStore& store, RawVault&) {
             ASSERT_TRUE(store.CreateMasterKey(u"Previous-key-456", kQuickKeyCosts));
             ASSERT_TRUE(store.ChangeMasterKey(u"Previous-key-456", key));
             EXPECT_FALSE(store.Unlock(u"Previous-key-456"));
         },
         true},
    };
    const auto agent = SessionKeyMapping::Create();
    ASSERT_TRUE(agent);
    for (const auto& vault : vaults) {
        SCOPED_TRACE(vault.name);
        std::remove(home.VaultFile().c_str());
        MasterKeyStore store;
        store.Open();
        RawVault raw(home.VaultFile());
        vault.make(store, raw);
        ASSERT_TRUE(SessionKeyMapping::Clear());
        const auto before = raw.Rows();
        for (const auto& wrong : wrongKeys) {
            SCOPED_TRACE(std::string(wrong.begin(), wrong.end()));
            EXPECT_EQ(store.TryUnlock(wrong), MasterKeyStore::UnlockResult::WrongKey);
            EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
            if (vault.tryChanges) {
                EXPECT_EQ(store.ReplaceMasterKey(wrong, u"attacker"), MasterKeyStore::KeyChange::Refused);
                EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
            }
            EXPECT_EQ(raw.Rows(), before);
        }
        ASSERT_TRUE(store.Unlock(key));
        EXPECT_TRUE(SessionKeyMapping::IsLoggedOn());
        ExpectKeyRow(raw.Rows());
        EXPECT_EQ(raw.Rows(), before) << "a logon of the key row writes nothing";
        store.Close();
    }
}

TEST_F(MasterKeyStoreTest, RightKeyWithoutTheAgentPublishesNothing)
{
    MasterKeyStore store;
    store.Open();
    ASSERT_TRUE(store.CreateMasterKey(kMasterKey, kQuickKeyCosts));
    EXPECT_FALSE(store.Unlock(kMasterKey));
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
    const auto agent = SessionKeyMapping::Create(); // a block created afterwards starts clear
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
}

// The first logon that a vault of the digest scheme accepts moves it to the key row, with the default costs,
// whether or not the key can be published: the site values stay as they are and still decrypt, and the digest,
// the wrapped key and the check value are nowhere in the file any more.
TEST_F(MasterKeyStoreTest, ADigestVaultIsMovedToTheKeyRowAtItsFirstLogon)
{
    const Bytes sessionKey = {1, 9, 2, 8, 3, 7, 4, 6, 5, 5, 6, 4, 7, 3, 8, 2};
    const std::vector<std::string> login = {"text", "user", "alice", "password", "pass", "s3cret"};
    {
        MasterKeyStore store;
        store.Open();
        RawVault raw(home.VaultFile());
        PlantDigestVault(raw, kMasterKey, sessionKey, true);
        raw.Exec("create table Ledger(SSO_NAME,SSO_URL,SSO_AUTOSEND,SSO_VALUE);");
        raw.InsertSite("bank", SiteValue(sessionKey, login));
        raw.InsertSite("mail", SiteValue(sessionKey, {"text", "user", "bob"}));
    }
    const std::string planted = testing_support::ReadFile(home.VaultFile());
    const Bytes digest = MasterKeyDigest(kMasterKey), wrapped = Cipher(true, kMasterKey, sessionKey),
                check = Sha256(sessionKey);
    for (const Bytes* bytes : {&digest, &wrapped, &check})
        ASSERT_TRUE(Contains(planted, *bytes));

    MasterKeyStore store;
    store.Open();
    EXPECT_EQ(store.TryUnlock(kMasterKey), MasterKeyStore::UnlockResult::SessionUnavailable) << "no agent runs";
    RawVault raw(home.VaultFile());
    const auto moved = raw.Rows();
    ExpectKeyRowFor(moved, kMasterKey, sessionKey);
    EXPECT_EQ(CostsOf(moved[1]), KeyDerivation::kDefaultCosts);
    store.Close();
    const std::string file = testing_support::ReadFile(home.VaultFile());
    EXPECT_FALSE(Contains(file, digest));
    EXPECT_FALSE(Contains(file, wrapped));
    EXPECT_FALSE(Contains(file, check));
    EXPECT_FALSE(std::ifstream(home.VaultFile() + "-journal").good());
    EXPECT_EQ(raw.IntegrityCheck(), "ok");

    const auto agent = SessionKeyMapping::Create();
    store.Open();
    ASSERT_TRUE(store.Unlock(kMasterKey));
    ASSERT_EQ(Published(), sessionKey);
    EXPECT_EQ(raw.Rows(), moved);
    EXPECT_EQ(raw.SiteValues(),
              (std::vector<std::string>{SiteValue(sessionKey, login), SiteValue(sessionKey, {"text", "user", "bob"})}))
        << "the site values are the bytes the published session key gives";
}

// A damaged key row refuses every key, the right one included, and never falls back on anything weaker.
TEST_F(MasterKeyStoreTest, ADamagedKeyRowRefusesEveryKey)
{
    const auto agent = SessionKeyMapping::Create();
    ASSERT_TRUE(agent);
    struct Case {
        const char* name;
        const char* sql;
    } cases[] = {
        {"unknown format", "Update MK_TB set MK=X'02'||substr(MK,2) where NUM=2;"},
        {"no lane", "Update MK_TB set MK=substr(MK,1,9)||X'00000000'||substr(MK,14) where NUM=2;"},
        {"4 GiB and more", "Update MK_TB set MK=substr(MK,1,5)||X'FFFFFFFF'||substr(MK,10) where NUM=2;"},
        {"no pass", "Update MK_TB set MK=X'0100000000'||substr(MK,6) where NUM=2;"},
        {"salt of 15 bytes", "Update MK_TB set MK=substr(MK,1,28) where NUM=2;"},
        {"wrapped key of 23 bytes", "Update MK_TB set SK=substr(SK,1,23) where NUM=2;"},
        {"a wrapped byte changed",
         "Update MK_TB set SK=substr(SK,1,10)||(case when substr(SK,11,1)=X'00' then X'01' else X'00' end)||"
         "substr(SK,12) where NUM=2;"},
        {"the key row gone", "Delete from MK_TB where NUM=2;"},
        {"a digest planted beside the key row", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(home.VaultFile().c_str());
        MasterKeyStore store;
        store.Open();
        ASSERT_TRUE(store.CreateMasterKey(kMasterKey, kQuickKeyCosts));
        RawVault raw(home.VaultFile());
        if (c.sql) {
            raw.Exec(c.sql);
        } else {
            // Only the key row counts once it is there: the 8-character test of a digest is no way in.
            raw.Exec("Delete from MK_TB where NUM=0;");
            raw.Insert(0, MasterKeyDigest(u"abcdXYZW"), Cipher(true, u"abcdXYZW", Bytes(16, 1)));
            EXPECT_FALSE(store.Unlock(u"abcdXYZW"));
            continue;
        }
        const auto before = raw.Rows();
        EXPECT_TRUE(store.HasMasterKey()) << "a key is set, even if it cannot be used";
        EXPECT_FALSE(store.Unlock(kMasterKey));
        EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
        EXPECT_EQ(store.ReplaceMasterKey(kMasterKey, u"other"), MasterKeyStore::KeyChange::Refused);
        EXPECT_EQ(raw.Rows(), before);
    }
}

// A vault of the digest scheme may have no check row: the wrapped key's length decides, and what unlocks moves.
TEST_F(MasterKeyStoreTest, VaultWithoutCheckValueUnlocksByTheWrappedKeyAlone)
{
    const Bytes sessionKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Bytes longer = sessionKey;
    longer.insert(longer.end(), sessionKey.rbegin(), sessionKey.rend());
    const Bytes wrapped = Cipher(true, kMasterKey, sessionKey);
    const Bytes wrappedLonger = Cipher(true, kMasterKey, longer);
    struct Case {
        const char* name;
        Bytes sk;
        std::optional<Bytes> published;
    } cases[] = {
        {"16 bytes", wrapped, sessionKey},
        {"32 bytes: the first 16 unwrapped are the key", wrappedLonger, sessionKey},
        {"15 bytes", Bytes(wrapped.begin(), wrapped.end() - 1), std::nullopt},
        {"17 bytes",
         [&] {
             Bytes b = wrapped;
             b.push_back(0);
             return b;
         }(),
         std::nullopt},
        {"empty", Bytes(), std::nullopt},
    };
    const auto agent = SessionKeyMapping::Create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SessionKeyMapping::Clear());
        {
            MasterKeyStore store;
            store.Open();
            RawVault raw(home.VaultFile());
            raw.Exec("Delete from MK_TB;");
            raw.Insert(0, MasterKeyDigest(kMasterKey), c.sk);
            const auto before = raw.Rows();
            EXPECT_TRUE(store.HasMasterKey());
            EXPECT_EQ(store.Unlock(kMasterKey), c.published.has_value());
            EXPECT_EQ(Published(), c.published);
            if (c.published) {
                ExpectKeyRow(raw.Rows());
            } else {
                EXPECT_EQ(raw.Rows(), before);
            }
        }
    }

    MasterKeyStore store;
    store.Open();
    RawVault raw(home.VaultFile());
    raw.Exec("Delete from MK_TB;");
    raw.Insert(0, MasterKeyDigest(kMasterKey), wrappedLonger);
    ASSERT_TRUE(store.ChangeMasterKey(kMasterKey, u"another one"));
    ExpectKeyRowFor(raw.Rows(), u"another one", sessionKey);
    EXPECT_EQ(CostsOf(raw.Rows()[1]), KeyDerivation::kDefaultCosts);
}

// Without a check row the digest passes keys that share its digested half; the stored sites tell the right session
// key from a wrong one before the vault is moved, and a damaged check row is never a way back to the digest alone.
TEST_F(MasterKeyStoreTest, DigestVaultsWithoutACheckRowAreProvenByTheirSites)
{
    const Bytes sessionKey = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 22, 33, 44, 55, 66};
    const Bytes otherKey = Cipher(false, u"abcdXYZW", Cipher(true, kMasterKey, sessionKey));
    const Row keyRow{0, MasterKeyDigest(kMasterKey), Cipher(true, kMasterKey, sessionKey)};
    const std::string good = SiteValue(sessionKey, {"text", "user", "alice", "password", "pass", "secret"});
    const std::string damaged = SiteValue(otherKey, {"text", "user", "bob"});
    enum Sites { kNoTable, kEmptyTable, kGood, kGoodAndDamaged, kDamagedOnly };
    struct Case {
        const char* name;
        Sites sites;
        std::optional<Bytes> checkMk; // a check row with this MK is there from the start
        std::u16string key;
        bool unlocks;
    } cases[] = {
        {"no site table: nothing to prove", kNoTable, std::nullopt, kMasterKey, true},
        {"no site stored: nothing to prove", kEmptyTable, std::nullopt, kMasterKey, true},
        {"good sites prove the key", kGood, std::nullopt, kMasterKey, true},
        {"a damaged site beside a good one", kGoodAndDamaged, std::nullopt, kMasterKey, true},
        {"near miss against good sites", kGood, std::nullopt, u"abcdXYZW", false},
        {"no site decrypts under the unwrapped key", kDamagedOnly, std::nullopt, kMasterKey, false},
        {"check row of 31 bytes", kGood, Bytes(31, 0x5A), kMasterKey, false},
        {"empty check row", kNoTable, Bytes(), kMasterKey, false},
    };
    const auto agent = SessionKeyMapping::Create();
    ASSERT_TRUE(agent);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SessionKeyMapping::Clear());
        std::remove(home.VaultFile().c_str());
        MasterKeyStore store;
        store.Open();
        std::vector<Row> before;
        {
            RawVault raw(home.VaultFile());
            raw.Insert(0, keyRow.mk, *keyRow.sk);
            if (c.checkMk) {
                raw.Insert(1, *c.checkMk, {});
                raw.Exec("Update MK_TB set SK=NULL where NUM=1;");
            }
            if (c.sites != kNoTable)
                raw.Exec("create table Ledger(SSO_NAME,SSO_URL,SSO_AUTOSEND,SSO_VALUE);");
            if (c.sites == kGood || c.sites == kGoodAndDamaged)
                raw.InsertSite("good", good);
            if (c.sites == kGoodAndDamaged || c.sites == kDamagedOnly)
                raw.InsertSite("damaged", damaged);
            before = raw.Rows();
        }
        EXPECT_EQ(store.Unlock(c.key), c.unlocks);
        EXPECT_EQ(Published(), c.unlocks ? std::optional<Bytes>(sessionKey) : std::nullopt);
        store.Close();
        if (c.unlocks) {
            ExpectKeyRow(RawVault(home.VaultFile()).Rows());
        } else {
            EXPECT_EQ(RawVault(home.VaultFile()).Rows(), before);
        }
    }

    // Once moved, the near-miss key meets the key row, sites or not.
    ASSERT_TRUE(SessionKeyMapping::Clear());
    std::remove(home.VaultFile().c_str());
    MasterKeyStore store;
    store.Open();
    RawVault raw(home.VaultFile());
    raw.Insert(0, keyRow.mk, *keyRow.sk);
    raw.Exec("create table Ledger(SSO_NAME,SSO_URL,SSO_AUTOSEND,SSO_VALUE);");
    raw.InsertSite("good", good);
    ASSERT_TRUE(store.Unlock(kMasterKey));
    ASSERT_TRUE(SessionKeyMapping::Clear());
    raw.Exec("Delete from Ledger;");
    EXPECT_FALSE(store.Unlock(u"abcdXYZW"));
    EXPECT_TRUE(store.Unlock(kMasterKey));
}

} // namespace
