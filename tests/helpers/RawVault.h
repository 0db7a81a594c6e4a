/*
 * Reads and writes a vault database for tests directly through the SQLite C interface, OpenSSL and
 * Argon2, so results can be checked without the code under test. Free functions build the byte
 * forms: UTF-16LE text, the SHA-1 digest of a key, AES-128-CBC blocks and Base64 site values. The
 * CBC ciphers use the one fixed IV. Unseal turns a key row's MK setting and SK blob back into a
 * session key. RawVault owns one connection for its lifetime and runs statements on it against the
 * MK_TB and Ledger tables. Rows returns Row values that compare field by field and print readably
 * in failures.
 */
#pragma once
// An independent reader and writer of a vault for tests: the SQLite C interface and OpenSSL, nothing of the code
// under test. It writes vaults of the digest scheme as the core tests build them from their rows.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <argon2.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sqlite3.h>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// Fixed 16-byte IV shared by Cipher and SiteValue; data written with it decrypts only under this
// same IV.
const std::uint8_t kIv[16] = {'K', 't', '3', 'm', 'W', 'q', '7', 'Z', 'p', 'L', 'x', '2', 'R', 'n', '5', 'Y'};

// Two bytes per UTF-16 unit, low byte first; a character outside the BMP is two surrogate units
// and so gives four bytes.
inline Bytes Utf16le(const std::u16string& text)
{
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return bytes;
}

// Keeps only as many bytes of the UTF-16LE form as there are characters. For u"ab" the bytes 61 00
// 62 00 become 61 00, and SHA-1 over those two bytes gives 20 bytes.
inline Bytes MasterKeyDigest(const std::u16string& text)
{
    Bytes input = Utf16le(text);
    input.resize(text.size()); // n bytes for n characters
    Bytes digest(SHA_DIGEST_LENGTH);
    SHA1(input.data(), input.size(), digest.data());
    return digest;
}

inline Bytes Sha256(const Bytes& bytes)
{
    Bytes digest(SHA256_DIGEST_LENGTH);
    SHA256(bytes.data(), bytes.size(), digest.data());
    return digest;
}

// AES-128-CBC without padding under the first 16 bytes of the text's UTF-16LE form, zero-completed.
inline Bytes Cipher(bool encrypt, const std::u16string& text, const Bytes& input)
{
    // The key is the text's UTF-16LE bytes cut or zero-filled to 16. For u"abc" that is 61 00 62
    // 00 63 00 followed by ten zeros; characters past the eighth play no part.
    Bytes key = Utf16le(text);
    key.resize(16, 0);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    Bytes output(input.size() + 16);
    int length = 0;
    int final = 0;
    EXPECT_EQ(EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), kIv, encrypt ? 1 : 0), 1);
    // With padding off, OpenSSL's final call fails unless the input is a whole number of 16-byte
    // blocks; that failure is recorded by the EXPECT on the final step.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    EXPECT_EQ(EVP_CipherUpdate(ctx.get(), output.data(), &length, input.data(), static_cast<int>(input.size())), 1);
    EXPECT_EQ(EVP_CipherFinal_ex(ctx.get(), output.data() + length, &final), 1);
    output.resize(static_cast<std::size_t>(length + final));
    return output;
}

// A site value as the suite stores it: the field list (each item's length, two bytes low first, then its bytes)
// under the session key with PKCS#7 padding, as Base64 text.
inline std::string SiteValue(const Bytes& sessionKey, const std::vector<std::string>& items)
{
    // Each item gets its length as two little-endian bytes in front: "ab" becomes 02 00 61 62.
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
    // The session key is used as given; AES-128 reads its first 16 bytes, so it must hold at least
    // that many.
    EXPECT_EQ(EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, sessionKey.data(), kIv), 1);
    EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), cipher.data(), &length, list.data(), static_cast<int>(list.size())), 1);
    EXPECT_EQ(EVP_EncryptFinal_ex(ctx.get(), cipher.data() + length, &final), 1);
    cipher.resize(static_cast<std::size_t>(length + final));
    // Base64 needs 4 characters per 3 input bytes, rounded up, plus one for the NUL that
    // EVP_EncodeBlock writes; the resize drops that NUL. For "ab" the 4-byte list pads to 16
    // cipher bytes, the buffer is 4*6+1 = 25, and 24 characters remain.
    std::string text(4 * ((cipher.size() + 2) / 3) + 1, '\0');
    text.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), cipher.data(),
                                                         static_cast<int>(cipher.size()))));
    return text;
}

struct Row {
    int num = -1;
    Bytes mk;
    std::optional<Bytes> sk; // nullopt: NULL
    // Compares all three columns, so a NULL SK (nullopt) and a zero-length SK blob are different
    // rows.
    bool operator==(const Row& other) const { return num == other.num && mk == other.mk && sk == other.sk; }
};

// Lets GoogleTest print a Row in failure messages, showing NULL for an absent SK.
inline void PrintTo(const Row& row, std::ostream* out)
{
    *out << "{NUM " << row.num << ", MK " << testing::PrintToString(row.mk) << ", SK "
         << (row.sk ? testing::PrintToString(*row.sk) : "NULL") << "}";
}

// The session key of a key row as an independent reader gets it: the costs and salt read by hand from MK,
// Argon2id over every UTF-16LE byte of the text, RFC 3394 unwrap under AES-256. nullopt when any step fails.
inline std::optional<Bytes> Unseal(const std::u16string& text, const Bytes& setting, const Bytes& sealed)
{
    // MK is read as follows. Byte 0 is a marker that must be 1, bytes 1 to 12 are three
    // little-endian 32-bit costs, and the salt starts at byte 13 and must be at least 16 bytes.
    // Anything shorter, or with another marker, gives nullopt.
    if (setting.size() < 13 + 16 || setting[0] != 1)
        return std::nullopt;
    // Little-endian 32-bit value at offset `at`: bytes 03 00 01 00 give 3 + 65536 = 65539.
    auto number = [&](std::size_t at) {
        return std::uint32_t(setting[at]) | std::uint32_t(setting[at + 1]) << 8 | std::uint32_t(setting[at + 2]) << 16 |
               std::uint32_t(setting[at + 3]) << 24;
    };
    const Bytes password = Utf16le(text);
    Bytes derived(32);
    // The three numbers are passed as argon2id's time cost, memory cost in KiB and parallelism, in
    // that order. Every byte after the header is the salt, and costs Argon2 refuses give nullopt.
    if (argon2id_hash_raw(number(1), number(5), number(9), password.data(), password.size(), setting.data() + 13,
                          setting.size() - 13, derived.data(), derived.size()) != ARGON2_OK)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // OpenSSL refuses to initialise a wrap cipher on a context that lacks this flag.
    EVP_CIPHER_CTX_set_flags(ctx.get(), EVP_CIPHER_CTX_FLAG_WRAP_ALLOW);
    // An unwrap yields 8 bytes fewer than its input, so this buffer always has room; a 40-byte SK
    // gives a 32-byte key.
    Bytes key(sealed.size() + 16);
    int length = 0;
    int final = 0;
    // A null IV selects the RFC 3394 default. A wrong text derives a different key, the unwrap's
    // integrity check fails, and the result is nullopt.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_wrap(), nullptr, derived.data(), nullptr) != 1 ||
        EVP_DecryptUpdate(ctx.get(), key.data(), &length, sealed.data(), static_cast<int>(sealed.size())) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), key.data() + length, &final) != 1)
        return std::nullopt;
    key.resize(static_cast<std::size_t>(length + final));
    return key;
}

class RawVault {
public:
    // Uses EXPECT rather than ASSERT, since ASSERT only works in functions returning void.
    // Whatever handle sqlite3_open gives is kept, so the deleter closes it.
    explicit RawVault(const std::string& path)
    {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        db_.reset(raw);
    }
    // An ASSERT failure here returns from this call only, not from the calling test.
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK); }
    void InsertSite(const std::string& name, const std::string& value)
    {
        sqlite3_stmt* raw = nullptr;
        // Ledger rows get the given name and value, with a fixed URL and an empty third column, in
        // the table's column order.
        ASSERT_EQ(sqlite3_prepare_v2(db_.get(), "insert into Ledger values(?,'https://example.org/','',?);", -1, &raw,
                                     nullptr),
                  SQLITE_OK);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> insert(raw, &sqlite3_finalize);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the strings need not outlive the
        // statement.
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
            // NUM must be stored as an integer; any other type is reported, but sqlite3_column_int
            // still converts it.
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
        // sqlite3_bind_blob binds NULL when given a null pointer, so an empty SK is bound through
        // a non-null pointer with length 0. Insert therefore never writes a NULL SK, and Rows
        // reads such a row back with an empty, not absent, SK.
        sqlite3_bind_blob(raw, 3, sk.empty() ? "" : static_cast<const void*>(sk.data()), static_cast<int>(sk.size()),
                          SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(raw), SQLITE_DONE);
    }

    std::vector<std::string> SiteValues()
    {
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_.get(), "select SSO_VALUE from Ledger;", -1, &raw, nullptr), SQLITE_OK);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> select(raw, &sqlite3_finalize);
        std::vector<std::string> values;
        while (sqlite3_step(raw) == SQLITE_ROW)
            values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
        return values;
    }
    std::string IntegrityCheck()
    {
        sqlite3_stmt* raw = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_.get(), "pragma integrity_check;", -1, &raw, nullptr), SQLITE_OK);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> check(raw, &sqlite3_finalize);
        std::string result;
        while (sqlite3_step(raw) == SQLITE_ROW)
            result += reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        return result;
    }

private:
    static Bytes Column(sqlite3_stmt* statement, int index)
    {
        // The blob pointer is fetched before the byte count, the order SQLite requires when a
        // conversion may occur. A zero-length blob gives a null pointer, and with a count of 0
        // that makes an empty Bytes.
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
        return Bytes(data, data + sqlite3_column_bytes(statement, index));
    }
    // Closed by sqlite3_close when the RawVault is destroyed; every method finalises its statement
    // before returning.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db_{nullptr, &sqlite3_close};
};

} // namespace testing_support
