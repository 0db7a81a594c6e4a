#include "core/MasterKeyStore.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "core/SessionKeyMapping.h"
#include "tests/helpers/TempHome.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An independent reader and writer of the vault: the SQLite C interface and OpenSSL, nothing of the code under test.
const std::uint8_t kIv[16] = {'K', 't', '3', 'm', 'W', 'q', '7', 'Z', 'p', 'L', 'x', '2', 'R', 'n', '5', 'Y'};

Bytes Utf16le(const std::u16string& text)
{
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

Bytes MasterKeyDigest(const std::u16string& text)
{
    Bytes input = Utf16le(text);
    input.resize(text.size()); // n bytes for n characters
    Bytes digest(SHA_DIGEST_LENGTH);
    SHA1(input.data(), input.size(), digest.data());
    return digest;
}

Bytes Sha256(const Bytes& bytes)
{
    Bytes digest(SHA256_DIGEST_LENGTH);
    SHA256(bytes.data(), bytes.size(), digest.data());
    return digest;
}

// AES-128-CBC without padding under the first 16 bytes of the text's UTF-16LE form, zero-completed.
Bytes Cipher(bool encrypt, const std::u16string& text, const Bytes& input)
{
    Bytes key = Utf16le(text);
    key.resize(16, 0);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    Bytes output(input.size() + 16);
    int length = 0;
    int final = 0;
    EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), kIv, encrypt ? 1 : 0), 1);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    EXPECT_EQ(EVP_CipherUpdate(ctx.get(), output.data(), &length, input.data(), static_cast<int>(input.size())), 1);
    EXPECT_EQ(EVP_CipherFinal_ex(ctx.get(), output.data() + length, &final), 1);
    output.resize(static_cast<std::size_t>(length + final));
    return output;
}

// A site value as the suite stores it: the field list (each item's length, two bytes low first, then its bytes)
// under the session key with PKCS#7 padding, as Base64 text.
std::string SiteValue(const Bytes& sessionKey, const std::vector<std::string>& items)
{
    Bytes list;
    for (const auto& item : items) {
        list.push_back(static_cast<std::uint8_t>(item.size() & 0xFF));
        list.push_back(static_cast<std::uint8_t>(item.size() >> 8));
        list.insert(list.end(), item.begin(), item.end());
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    Bytes cipher(list.size() + 16);
    int length = 0;
    int final = 0;
    EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, sessionKey.data(), kIv), 1);
    EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), cipher.data(), &length, list.data(), static_cast<int>(list.size())), 1);
    EXPECT_EQ(EVP_EncryptFinal_ex(ctx.get(), cipher.data() + length, &final), 1);
    cipher.resize(static_cast<std::size_t>(length + final));
    std::string text(4 * ((cipher.size() + 2) / 3) + 1, '\0');
    text.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), cipher.data(),
                                                         static_cast<int>(cipher.size()))));
    return text;
}

struct Row {
    int num = -1;
    Bytes mk;
    std::optional<Bytes> sk; // nullopt: NULL
    bool operator==(const Row& other) const { return num == other.num && mk == other.mk && sk == other.sk; }
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{NUM " << row.num << ", MK " << testing::PrintToString(row.mk) << ", SK "
         << (row.sk ? testing::PrintToString(*row.sk) : "NULL") << "}";
}

class RawVault {
public:
    explicit RawVault(const std::string& path)
    {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        db_.reset(raw);
    }
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK); }
    void InsertSite(const std::string& name, const std::string& value)
    {
        sqlite3_stmt* raw = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_.get(), "insert into Ledger values(?,'https://example.org/','',?);", -1, &raw,
                                     nullptr),
                  SQLITE_OK);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> insert(raw, &sqlite3_finalize);
        sqlite3_bind_text(raw, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(raw, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(raw), SQLITE_DONE);
    }
    // In the order "select * from MK_TB;" gives them.
    std::vector<Row> Rows()
    {
        std::vector<Row> rows;
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_.get(), "select * from MK_TB;", -1, &raw, nullptr), SQLITE_OK);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> select(raw, &sqlite3_finalize);
        while (sqlite3_step(raw) == SQLITE_ROW) {
            Row row;
            EXPECT_EQ(sqlite3_column_type(raw, 0), SQLITE_INTEGER);
            row.num = sqlite3_column_int(raw, 0);
            row.mk = Column(raw, 1);
            if (sqlite3_column_type(raw, 2) != SQLITE_NULL)
                row.sk = Column(raw, 2);
            rows.push_back(row);
        }
        return rows;
    }
    void Insert(int num, const Bytes& mk, const Bytes& sk)
    {
        sqlite3_stmt* raw = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db_.get(), "insert into MK_TB values(?,?,?);", -1, &raw, nullptr), SQLITE_OK);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> insert(raw, &sqlite3_finalize);
        sqlite3_bind_int(raw, 1, num);
        sqlite3_bind_blob(raw, 2, mk.data(), static_cast<int>(mk.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(raw, 3, sk.empty() ? "" : static_cast<const void*>(sk.data()), static_cast<int>(sk.size()),
                          SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(raw), SQLITE_DONE);
    }

private:
    static Bytes Column(sqlite3_stmt* statement, int index)
    {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
        return Bytes(data, data + sqlite3_column_bytes(statement, index));
    }
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db_{nullptr, &sqlite3_close};
};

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
    ASSERT_TRUE(store.CreateMasterKey(kMasterKey));
    EXPECT_TRUE(store.HasMasterKey());
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn()); // creating does not log on

    RawVault raw(home.VaultFile());
    const auto created = raw.Rows();
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[0].num, 0); // the key row comes first, as every reader of the vault expects
    EXPECT_EQ(created[0].mk, MasterKeyDigest(kMasterKey));
    ASSERT_TRUE(created[0].sk.has_value());
    ASSERT_EQ(created[0].sk->size(), 16u);
    const Bytes sessionKey = Cipher(false, kMasterKey, *created[0].sk);
    EXPECT_EQ(created[1], (Row{1, Sha256(sessionKey), std::nullopt}));

    ASSERT_TRUE(store.Unlock(kMasterKey));
    EXPECT_EQ(Published(), sessionKey);

    ASSERT_TRUE(SessionKeyMapping::Clear());
    const std::u16string newKey = u"new master key";
    ASSERT_TRUE(store.ChangeMasterKey(kMasterKey, newKey));
    EXPECT_EQ(Published(), sessionKey);
    const auto changed = raw.Rows();
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].mk, MasterKeyDigest(newKey));
    EXPECT_EQ(changed[0].sk, Cipher(true, newKey, sessionKey));
    EXPECT_EQ(changed[1], created[1]); // the check value stays valid: the session key is the same
    EXPECT_TRUE(Contains(testing_support::ReadFile(home.VaultFile()), *changed[0].sk));
    EXPECT_FALSE(Contains(testing_support::ReadFile(home.VaultFile()), *created[0].sk));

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
    EXPECT_FALSE(Contains(file, *changed[0].sk)); // deleted keys do not linger in free pages
    EXPECT_FALSE(Contains(file, changed[0].mk));
}

TEST_F(MasterKeyStoreTest, WrongKeysPublishAndChangeNothing)
{
    const auto agent = SessionKeyMapping::Create();
    MasterKeyStore store;
    store.Open();
    ASSERT_TRUE(store.CreateMasterKey(kMasterKey));
    RawVault raw(home.VaultFile());
    const auto before = raw.Rows();

    const std::u16string wrongKeys[] = {
        u"abcdXYZW", // same digested prefix: the digest matches, the unwrapped session key is wrong
        u"abcdefgX", u"abcdefghi", u"ABCDEFGH", u""};
    for (const auto& wrong : wrongKeys) {
        SCOPED_TRACE(std::string(wrong.begin(), wrong.end()));
        EXPECT_FALSE(store.Unlock(wrong));
        EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
        EXPECT_FALSE(store.ChangeMasterKey(wrong, u"attacker"));
        EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
        EXPECT_EQ(raw.Rows(), before);
    }
    EXPECT_EQ(MasterKeyDigest(u"abcdXYZW"), before[0].mk);
    EXPECT_TRUE(store.Unlock(kMasterKey));
}

TEST_F(MasterKeyStoreTest, RightKeyWithoutTheAgentPublishesNothing)
{
    MasterKeyStore store;
    store.Open();
    ASSERT_TRUE(store.CreateMasterKey(kMasterKey));
    EXPECT_FALSE(store.Unlock(kMasterKey));
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
    const auto agent = SessionKeyMapping::Create(); // a block created afterwards starts clear
    EXPECT_FALSE(SessionKeyMapping::IsLoggedOn());
}

// A stored vault may have no check row: the wrapped key's length decides.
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
            EXPECT_TRUE(store.HasMasterKey());
            EXPECT_EQ(store.Unlock(kMasterKey), c.published.has_value());
            EXPECT_EQ(Published(), c.published);
        }
    }

    MasterKeyStore store;
    store.Open();
    RawVault raw(home.VaultFile());
    raw.Exec("Delete from MK_TB;");
    raw.Insert(0, MasterKeyDigest(kMasterKey), wrappedLonger);
    ASSERT_TRUE(store.ChangeMasterKey(kMasterKey, u"another one"));
    EXPECT_EQ(raw.Rows(),
              (std::vector<Row>{{0, MasterKeyDigest(u"another one"), Cipher(true, u"another one", sessionKey)}}));
}

// A vault from before the check value gets one as soon as the stored sites prove the session key; until then a
// near-miss key (same digested prefix) is told apart by the sites, and a damaged check row is never a way back
// to the digest alone.
TEST_F(MasterKeyStoreTest, LegacyVaultsGetTheirCheckValueOnceTheSitesProveTheKey)
{
    const Bytes sessionKey = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 22, 33, 44, 55, 66};
    const Bytes otherKey = Cipher(false, u"abcdXYZW", Cipher(true, kMasterKey, sessionKey));
    const Row keyRow{0, MasterKeyDigest(kMasterKey), Cipher(true, kMasterKey, sessionKey)};
    const Row checkRow{1, Sha256(sessionKey), std::nullopt};
    const std::string good = SiteValue(sessionKey, {"text", "user", "alice", "password", "pass", "secret"});
    const std::string damaged = SiteValue(otherKey, {"text", "user", "bob"});
    enum Sites { kNoTable, kEmptyTable, kGood, kGoodAndDamaged, kDamagedOnly };
    struct Case {
        const char* name;
        Sites sites;
        std::optional<Bytes> checkMk; // a check row with this MK is there from the start
        std::u16string key;
        bool unlocks;
        std::vector<Row> rowsAfter;
    } cases[] = {
        {"no site table: nothing to prove", kNoTable, std::nullopt, kMasterKey, true, {keyRow}},
        {"no site stored: nothing to prove", kEmptyTable, std::nullopt, kMasterKey, true, {keyRow}},
        {"good sites prove the key", kGood, std::nullopt, kMasterKey, true, {keyRow, checkRow}},
        {"a damaged site leaves the row for later", kGoodAndDamaged, std::nullopt, kMasterKey, true, {keyRow}},
        {"near miss against good sites", kGood, std::nullopt, u"abcdXYZW", false, {keyRow}},
        {"no site decrypts under the unwrapped key", kDamagedOnly, std::nullopt, kMasterKey, false, {keyRow}},
        {"check row of 31 bytes", kGood, Bytes(31, 0x5A), kMasterKey, false, {keyRow, {1, Bytes(31, 0x5A), {}}}},
        {"empty check row", kNoTable, Bytes(), kMasterKey, false, {keyRow, {1, Bytes(), {}}}},
    };
    const auto agent = SessionKeyMapping::Create();
    ASSERT_TRUE(agent);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SessionKeyMapping::Clear());
        std::remove(home.VaultFile().c_str());
        MasterKeyStore store;
        store.Open();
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
        }
        EXPECT_EQ(store.Unlock(c.key), c.unlocks);
        EXPECT_EQ(Published(), c.unlocks ? std::optional<Bytes>(sessionKey) : std::nullopt);
        store.Close();
        EXPECT_EQ(RawVault(home.VaultFile()).Rows(), c.rowsAfter);
    }

    // Once the row is there, the near-miss key meets it, sites or not.
    ASSERT_TRUE(SessionKeyMapping::Clear());
    MasterKeyStore store;
    store.Open();
    RawVault raw(home.VaultFile());
    raw.Exec("Delete from MK_TB where NUM=1;");
    raw.Insert(1, checkRow.mk, {});
    raw.Exec("Update MK_TB set SK=NULL where NUM=1;");
    EXPECT_FALSE(store.Unlock(u"abcdXYZW"));
    EXPECT_TRUE(store.Unlock(kMasterKey));
}

} // namespace
