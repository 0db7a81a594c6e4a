/*
 * Tests the Argon2id key derivation. The library is first checked against the standard's vector.
 * Derive then feeds the text's whole UTF-16LE bytes as the password, with the setting's salt and
 * costs. Every code unit, salt byte and cost changes the result. A setting is encoded as a format
 * byte, three costs and the salt, and decoding refuses values outside its bounds. Refused settings
 * leave the output buffer untouched.
 */
#include "core/KeyDerivation.h"

#include <gtest/gtest.h>

#include <argon2.h>
#include <set>
#include <string>
#include <vector>

#include "tests/helpers/Hex.h"

namespace {

using testing_support::FromHex;
using Bytes = std::vector<std::uint8_t>;
using KeyDerivation::Costs;
using KeyDerivation::Setting;

// RFC 9106, 5.3: the library the derivation stands on is Argon2id version 1.3 as the standard gives it.
TEST(KeyDerivationTest, TheLibraryGivesTheStandardsArgon2idVector)
{
    // The inputs of the standard's test vector: password, salt, secret, associated data and a
    // 32-byte tag.
    Bytes password(32, 0x01), salt(16, 0x02), secret(8, 0x03), data(12, 0x04), tag(32);
    // Value-initialised, so every field not set below, such as the allocation callbacks, is zero.
    argon2_context context{};
    context.out = tag.data();
    context.outlen = static_cast<std::uint32_t>(tag.size());
    context.pwd = password.data();
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = salt.data();
    context.saltlen = static_cast<std::uint32_t>(salt.size());
    context.secret = secret.data();
    context.secretlen = static_cast<std::uint32_t>(secret.size());
    context.ad = data.data();
    context.adlen = static_cast<std::uint32_t>(data.size());
    context.t_cost = 3;
    // Memory is counted in KiB, here 32 KiB spread over 4 lanes.
    context.m_cost = 32;
    context.lanes = 4;
    context.threads = 4;
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    // The full context call is used because the simpler hash helper takes no secret or associated
    // data.
    ASSERT_EQ(argon2_ctx(&context, Argon2_id), ARGON2_OK);
    EXPECT_EQ(tag, FromHex("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"));
}

// Two passes, 64 KiB and one lane, in the order the library's raw call takes them, with a 16-byte
// salt.
const Setting kSetting{{2, 64, 1}, Bytes(16, 0x73)};

// Uses EXPECT rather than ASSERT so a failed derivation is reported while the buffer is still
// returned.
Bytes Derived(const std::u16string& key, const Setting& setting = kSetting)
{
    Bytes out(KeyDerivation::kKeyLength);
    EXPECT_TRUE(KeyDerivation::Derive(key, setting, out.data()));
    return out;
}

// The password the library gets is every byte of the key's UTF-16LE text: the same call made by hand with those
// bytes written out gives the same key.
TEST(KeyDerivationTest, ThePasswordIsTheWholeUtf16Text)
{
    // Each text is paired with its UTF-16LE bytes written out by hand. The empty text gives an
    // empty password.
    const struct {
        std::u16string key;
        const char* utf16le;
    } cases[] = {
        {u"Key-adv2-123", "4b00650079002d0061006400760032002d00310032003300"},
        {u"\u00e9t\u00e9 \u20ac", "e9007400e9002000ac20"},
        {u"", ""},
    };
    for (const auto& c : cases) {
        const Bytes password = FromHex(c.utf16le);
        Bytes expected(32);
        // Hashing by hand with the costs and salt of kSetting. The comparison holds only if
        // kKeyLength is 32.
        ASSERT_EQ(argon2id_hash_raw(2, 64, 1, password.data(), password.size(), kSetting.salt.data(),
                                    kSetting.salt.size(), expected.data(), expected.size()),
                  ARGON2_OK);
        EXPECT_EQ(Derived(c.key), expected) << c.utf16le;
    }
}

// Keys that the digest scheme could not tell apart (the same first 8 characters and length), keys that differ in
// one late character, and keys that differ only in the high byte of a code unit all derive different keys; so do
// other salts and costs.
TEST(KeyDerivationTest, EveryCodeUnitSaltAndCostCounts)
{
    // Equal keys collapse in the set, so its final size proves that all of them differ.
    std::set<Bytes> keys;
    const std::u16string texts[] = {
        u"Key-adv2-123",
        u"Key-adv2-XYZ",
        u"Key-adv2-12",
        u"Key-adv2-1234",
        u"a thirty character passphrase!",
        u"a thirty character passphrase?",
        u"caf\u0065",
        u"caf\u0165", // only the high byte of the last code unit differs
    };
    for (const auto& text : texts)
        keys.insert(Derived(text));
    Setting otherSalt = kSetting;
    // Flips the lowest bit of the last salt byte.
    otherSalt.salt[15] ^= 1;
    keys.insert(Derived(texts[0], otherSalt));
    // Changes one cost at a time: passes, memory and lanes.
    for (const Costs& costs : {Costs{3, 64, 1}, Costs{2, 72, 1}, Costs{2, 64, 2}})
        keys.insert(Derived(texts[0], {costs, kSetting.salt}));
    // Eight texts, one other salt and three other costs give 12 distinct keys.
    EXPECT_EQ(keys.size(), std::size(texts) + 4);
    EXPECT_EQ(Derived(texts[0]), Derived(texts[0])) << "the same text and setting give the same key";
}

TEST(KeyDerivationTest, SettingsRoundTripAndDamageIsRefused)
{
    // The default costs must be valid, since the optional is dereferenced unchecked.
    const Setting fresh = *KeyDerivation::NewSetting(KeyDerivation::kDefaultCosts);
    EXPECT_EQ(fresh.salt.size(), KeyDerivation::kSaltLength);
    // A second call draws another salt.
    EXPECT_NE(KeyDerivation::NewSetting(KeyDerivation::kDefaultCosts)->salt, fresh.salt);
    const Bytes stored = KeyDerivation::Encode(fresh);
    // 13 bytes precede the salt: one format byte, then three 4-byte cost fields.
    ASSERT_EQ(stored.size(), 13u + KeyDerivation::kSaltLength);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 13), FromHex("01"
                                                                  "03000000"
                                                                  "00000100"
                                                                  "02000000"));
    const auto read = KeyDerivation::Decode(stored);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->costs, fresh.costs);
    EXPECT_EQ(read->salt, fresh.salt);
    // The lowest accepted bounds: 1 pass, 8 KiB, 1 lane and a 16-byte salt.
    EXPECT_TRUE(KeyDerivation::Decode(KeyDerivation::Encode({{1, 8, 1}, Bytes(16, 1)})).has_value());
    // The highest accepted bounds: 64 passes, 4u << 20 KiB (4 GiB), 16 lanes and a 64-byte salt.
    EXPECT_TRUE(KeyDerivation::Decode(KeyDerivation::Encode({{64, 4u << 20, 16}, Bytes(64, 1)})).has_value());

    const struct {
        const char* name;
        Bytes stored;
    } damaged[] = {
        {"empty", {}},
        {"unknown format",
         [&] {
             Bytes b = stored;
             // Only the format byte changes, to a value no decoder knows.
             b[0] = 2;
             return b;
         }()},
        {"salt of 15 bytes", KeyDerivation::Encode({{1, 8, 1}, Bytes(15, 1)})},
        {"salt of 65 bytes", KeyDerivation::Encode({{1, 8, 1}, Bytes(65, 1)})},
        {"no pass", KeyDerivation::Encode({{0, 8, 1}, Bytes(16, 1)})},
        {"65 passes", KeyDerivation::Encode({{65, 8, 1}, Bytes(16, 1)})},
        {"no lane", KeyDerivation::Encode({{1, 8, 0}, Bytes(16, 1)})},
        {"17 lanes", KeyDerivation::Encode({{1, 1024, 17}, Bytes(16, 1)})},
        {"less than 8 KiB a lane", KeyDerivation::Encode({{1, 15, 2}, Bytes(16, 1)})},
        {"more than 4 GiB", KeyDerivation::Encode({{1, (4u << 20) + 1, 1}, Bytes(16, 1)})},
    };
    for (const auto& d : damaged) {
        EXPECT_FALSE(KeyDerivation::Decode(d.stored).has_value()) << d.name;
    }
    // NewSetting refuses the same invalid costs that Decode refuses.
    EXPECT_FALSE(KeyDerivation::NewSetting({0, 8, 1}).has_value());
    // The marker bytes show that neither refused Derive call writes any output.
    Bytes out(32, 0xEE);
    EXPECT_FALSE(KeyDerivation::Derive(u"key", {{0, 8, 1}, Bytes(16, 1)}, out.data()));
    EXPECT_FALSE(KeyDerivation::Derive(u"key", {{1, 8, 1}, Bytes(15, 1)}, out.data()));
    EXPECT_EQ(out, Bytes(32, 0xEE));
}

} // namespace
