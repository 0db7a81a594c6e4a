#include "core/SiteTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Base64.h"
#include "core/DbCommand.h"
#include "core/Favorite.h"
#include "core/FieldList.h"
#include "core/SessionCipher.h"
#include "core/SessionKeyMapping.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

namespace fs = std::filesystem;
using sqlite3x::DbCommand;
using sqlite3x::DbConnection;

const std::uint8_t kSessionKey[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                      0x98, 0xa9, 0xba, 0xcb, 0xdc, 0xed, 0xfe, 0x0f};

const FieldList kLogin = {u"text", u"user", u"alice", u"password", u"pass", u"x1", u"submit", u"go", u"Login"};

// The value an import hands over: Base64 of the serialised list, not encrypted.
std::u16string PlainValue(const FieldList& list)
{
    const auto value = SiteTable::PlainValueOf(list);
    EXPECT_TRUE(value);
    return value.value_or(u"");
}

std::u16string PlainValueOfBytes(const std::string& bytes)
{
    return platform::FromAnsi(Base64Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

class SiteTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(block_);
        ASSERT_TRUE(SessionKeyMapping::Publish(kSessionKey));
        favorites_ = *platform::FavoritesFolder() + platform::kPathSeparator;
    }
    void TearDown() override { SetShortcutRoot(u""); }

    // A table opened and loaded as the tools do it.
    std::unique_ptr<SiteTable> Loaded()
    {
        auto table = std::make_unique<SiteTable>();
        table->Open();
        table->Load(favorites_);
        return table;
    }

    // Rows written through a table that has not loaded them (as an import does). A name stored already gets a row
    // of its own all the same, as older vaults hold them: stored under another name, then renamed.
    void Insert(const std::u16string& name, const std::u16string& url, const FieldList& list)
    {
        const bool again = Query("select count(*) from sqlite_master where name='Ledger';") != 0 &&
                           QueryText(u"select count(*) from Ledger where SSO_NAME=?;", name) != 0;
        const std::u16string stored = again ? u"renamed-" + name : name;
        {
            SiteTable fresh;
            fresh.Open();
            ASSERT_TRUE(fresh.InsertEntry(stored, url, u"1", PlainValue(list)));
        }
        if (again) {
            DbConnection db;
            db.Open(platform::FromNative(home_.VaultFile()));
            DbCommand command(db, std::u16string_view(u"update Ledger set SSO_NAME=? where SSO_NAME=?;"));
            command.BindText(1, name);
            command.BindText(2, stored);
            command.Execute();
        }
    }

    int QueryText(std::u16string_view sql, const std::u16string& text)
    {
        DbConnection db;
        db.Open(platform::FromNative(home_.VaultFile()));
        DbCommand command(db, sql);
        command.BindText(1, text);
        return command.QueryInt();
    }

    int Query(const std::string& sql)
    {
        DbConnection db;
        db.Open(platform::FromNative(home_.VaultFile()));
        return db.QueryInt(sql);
    }

    std::vector<std::string> Values()
    {
        DbConnection db;
        db.Open(platform::FromNative(home_.VaultFile()));
        DbCommand command(db, std::string_view("select SSO_VALUE from Ledger;"));
        auto reader = command.OpenReader();
        std::vector<std::string> values;
        while (reader.Next())
            values.push_back(reader.GetText(0));
        return values;
    }

    // Puts `plain` (encrypted under the session key) in place of the stored value of `name`.
    void ReplaceValueOf(const std::u16string& name, const std::string& plain)
    {
        std::array<std::uint8_t, 2048> cipher{};
        std::size_t length = 0;
        ASSERT_TRUE(KeyCipher::EncryptWithKey(kSessionKey, reinterpret_cast<const std::uint8_t*>(plain.data()),
                                              plain.size(), cipher.data(), cipher.size(), length));
        DbConnection db;
        db.Open(platform::FromNative(home_.VaultFile()));
        DbCommand command(db, std::u16string_view(u"update Ledger set SSO_VALUE=? where SSO_NAME=?;"));
        command.BindText(1, platform::FromAnsi(Base64Encode(cipher.data(), length)));
        command.BindText(2, name);
        command.Execute();
    }

    std::string ShortcutFile(const std::string& name) const
    {
        return platform::ToNative(favorites_) + "Orvanta/" + name + ".url";
    }

    FieldList Exported(SiteTable& table, int index)
    {
        std::u16string name, url, autoSend, plainValue;
        EXPECT_TRUE(table.GetExportEntry(index, name, url, autoSend, plainValue));
        std::array<std::uint8_t, 2048> bytes{};
        std::size_t length = 0;
        EXPECT_TRUE(Base64Decode(platform::ToAnsi(plainValue), bytes.data(), bytes.size(), length));
        return DecodeFieldList(bytes.data(), length).value_or(FieldList{u"undecodable"});
    }

    testing_support::TempHome home_;
    SessionKeyMapping::Handle block_ = SessionKeyMapping::Create();
    std::u16string favorites_;
};

TEST_F(SiteTableTest, OpenCreatesTheTableOnce)
{
    SiteTable first;
    first.Open();
    SiteTable second;
    second.Open();
    EXPECT_EQ(Query("select count(*) from sqlite_master where name='Ledger';"), 1);
    second.Close();
    first.Close();
}

TEST_F(SiteTableTest, OpenWithoutADocumentsFolderRaisesInsteadOfUsingATemporaryDatabase)
{
    unsetenv("HOME");
    SiteTable table;
    EXPECT_THAT([&] { table.Open(); }, testing::ThrowsMessage<sqlite3x::database_error>(testing::StrEq(
                                           "unable to open database: there is no documents folder (HOME is not set)")));
}

TEST_F(SiteTableTest, FirstRowOfANameWinsTheCacheLastRowWinsTheShortcut)
{
    Insert(u"abc", u"https://first.example/", kLogin);
    Insert(u"abc", u"https://second.example/", kLogin);
    Insert(u"Zed", u"https://zed.example/", kLogin);
    EXPECT_EQ(Query("select count(*) from Ledger;"), 3);

    auto table = Loaded();
    std::u16string name, url, autoSend, plainValue;
    // Code unit order: upper case before lower case.
    ASSERT_TRUE(table->GetExportEntry(0, name, url, autoSend, plainValue));
    EXPECT_EQ(name, u"Zed");
    ASSERT_TRUE(table->GetExportEntry(1, name, url, autoSend, plainValue));
    EXPECT_EQ(name, u"abc");
    EXPECT_EQ(url, u"https://first.example/");
    EXPECT_EQ(autoSend, u"1");
    EXPECT_EQ(testing_support::ReadFile(ShortcutFile("abc")),
              "[InternetShortcut]\r\nURL=https://second.example/?39538\r\nIconIndex=0\r\nIconFile=/icon/fav.ico\r\n");
}

TEST_F(SiteTableTest, IndexOutsideTheEntriesWritesNothing)
{
    Insert(u"abc", u"u", kLogin);
    auto table = Loaded();
    for (int index : {1, -1}) {
        std::u16string name = u"n", user = u"u", password = u"p", url = u"l", autoSend = u"a", plainValue = u"v";
        EXPECT_FALSE(table->GetCredentials(index, name, user, password));
        EXPECT_FALSE(table->GetExportEntry(index, name, url, autoSend, plainValue));
        EXPECT_EQ(name + user + password + url + autoSend + plainValue, u"nuplav");
    }
}

TEST_F(SiteTableTest, CredentialsComeFromTheFirstThreeTriples)
{
    struct Case {
        const char* what;
        FieldList list;
        std::u16string user;
        std::u16string password;
    };
    const Case cases[] = {
        {"text, password and submit", kLogin, u"alice", u"x1"},
        {"the later of two text fields",
         {u"text", u"user", u"alice", u"text", u"mail", u"a@example.org", u"password", u"pass", u"x1"},
         u"a@example.org",
         u"x1"},
        {"a fourth triple is not read",
         {u"text", u"user", u"alice", u"a", u"b", u"c", u"d", u"e", u"f", u"password", u"pass", u"late"},
         u"alice",
         u"(unset)"},
        {"a list cut short is read as far as it goes",
         {u"text", u"user", u"alice", u"password", u"pass"},
         u"alice",
         u"(unset)"},
        {"an empty user name", {u"text", u"user", u"", u"password", u"pass", u"x1"}, u"", u"x1"},
    };
    for (const auto& c : cases) {
        Insert(platform::FromAnsi(c.what), u"u", c.list);
    }
    auto table = Loaded();
    for (int index = 0; index < static_cast<int>(std::size(cases)); ++index) {
        std::u16string name, user = u"(unset)", password = u"(unset)";
        ASSERT_TRUE(table->GetCredentials(index, name, user, password));
        const auto& c = *std::find_if(std::begin(cases), std::end(cases),
                                      [&](const Case& item) { return platform::FromAnsi(item.what) == name; });
        EXPECT_EQ(user, c.user) << c.what;
        EXPECT_EQ(password, c.password) << c.what;
    }
}

TEST_F(SiteTableTest, UpdateKeepsEverythingButTheValuesAndReachesEveryRow)
{
    FieldList list = kLogin;
    list.insert(list.end(), {u"hidden", u"token", u"t0k", u""});
    Insert(u"abc", u"u", list);
    Insert(u"abc", u"u", list);
    const std::string old = Values().front();
    {
        auto table = Loaded();
        EXPECT_TRUE(table->UpdateCredentials(u"abc", u"bob", u"s3cret"));
        std::u16string name, user, password;
        ASSERT_TRUE(table->GetCredentials(0, name, user, password));
        EXPECT_EQ(user + u"/" + password, u"bob/s3cret");
    }
    FieldList expected = list;
    expected[2] = u"bob";
    expected[5] = u"s3cret";
    const auto values = Values();
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], values[1]);
    EXPECT_NE(values[0], old);
    auto reloaded = Loaded();
    EXPECT_EQ(Exported(*reloaded, 0), expected);
}

TEST_F(SiteTableTest, ClearingTheUserNameKeepsThePassword)
{
    Insert(u"abc", u"u", kLogin);
    {
        auto table = Loaded();
        ASSERT_TRUE(table->UpdateCredentials(u"abc", u"", u"x1"));
    }
    auto table = Loaded();
    std::u16string name, user = u"(unset)", password;
    ASSERT_TRUE(table->GetCredentials(0, name, user, password));
    EXPECT_EQ(user, u"");
    EXPECT_EQ(password, u"x1");
    EXPECT_EQ(Exported(*table, 0)[8], u"Login");
}

TEST_F(SiteTableTest, UpdateCompletesATripleThatAnEmptyValueCutOff)
{
    // Written by an encoder that stopped at the empty user name.
    Insert(u"abc", u"u", {u"text", u"user"});
    auto table = Loaded();
    ASSERT_TRUE(table->UpdateCredentials(u"abc", u"bob", u"x1"));
    EXPECT_EQ(Exported(*table, 0), (FieldList{u"text", u"user", u"bob"}));
}

TEST_F(SiteTableTest, UpdateOfANameNotLoadedChangesNothing)
{
    Insert(u"abc", u"u", kLogin);
    auto table = Loaded();
    Insert(u"late", u"u", kLogin);
    EXPECT_TRUE(table->UpdateCredentials(u"late", u"bob", u"x2"));
    EXPECT_TRUE(table->UpdateCredentials(u"nobody", u"bob", u"x2"));
    auto reloaded = Loaded();
    EXPECT_EQ(Exported(*reloaded, 1), kLogin);
}

TEST_F(SiteTableTest, InsertOfALoadedNameWritesNoRowAndInsertsDoNotEnterTheCache)
{
    Insert(u"abc", u"u", kLogin);
    auto table = Loaded();
    EXPECT_TRUE(table->InsertEntry(u"abc", u"https://other.example/", u"0", PlainValue(kLogin)));
    EXPECT_EQ(Query("select count(*) from Ledger;"), 1);

    EXPECT_TRUE(table->InsertEntry(u"abc", u"https://other.example/", u"0", kLogin));
    EXPECT_EQ(Query("select count(*) from Ledger;"), 1);

    bool held = true;
    EXPECT_TRUE(table->InsertEntry(u"new", u"https://new.example/", u"0", PlainValue(kLogin), &held));
    EXPECT_FALSE(held);
    // Not in the cache, but stored: the check under the write lock finds it.
    EXPECT_TRUE(table->InsertEntry(u"new", u"https://new.example/", u"0", PlainValue(kLogin), &held));
    EXPECT_TRUE(held);
    EXPECT_EQ(Query("select count(*) from Ledger where SSO_NAME='new';"), 1);
    EXPECT_TRUE(fs::exists(ShortcutFile("new")));
    std::u16string name, user, password;
    EXPECT_FALSE(table->GetCredentials(1, name, user, password));
    EXPECT_FALSE(table->DeleteEntry(u"new"));
}

TEST_F(SiteTableTest, DeleteEntryRemovesEveryRowAndTheShortcut)
{
    Insert(u"abc", u"u", kLogin);
    Insert(u"abc", u"u", kLogin);
    Insert(u"keep", u"u", kLogin);
    auto table = Loaded();
    ASSERT_TRUE(fs::exists(ShortcutFile("abc")));
    EXPECT_TRUE(table->DeleteEntry(u"abc"));
    EXPECT_FALSE(table->DeleteEntry(u"abc"));
    EXPECT_EQ(Query("select count(*) from Ledger;"), 1);
    EXPECT_FALSE(fs::exists(ShortcutFile("abc")));
    EXPECT_TRUE(fs::exists(ShortcutFile("keep")));
    std::u16string name, user, password;
    ASSERT_TRUE(table->GetCredentials(0, name, user, password));
    EXPECT_EQ(name, u"keep");
}

TEST_F(SiteTableTest, DeleteAllEmptiesTableAndFolderButNotTheCache)
{
    Insert(u"abc", u"u", kLogin);
    auto table = Loaded();
    testing_support::WriteFile(platform::ToNative(favorites_) + "Orvanta/sub/x", "kept");
    EXPECT_TRUE(table->DeleteAll());
    EXPECT_EQ(Query("select count(*) from Ledger;"), 0);
    EXPECT_FALSE(fs::exists(ShortcutFile("abc")));
    EXPECT_TRUE(fs::exists(platform::ToNative(favorites_) + "Orvanta/sub/x"));

    std::u16string name, user, password;
    EXPECT_TRUE(table->GetCredentials(0, name, user, password));
    EXPECT_EQ(password, u"x1");
    table->Load(favorites_);
    EXPECT_TRUE(table->GetCredentials(0, name, user, password));
    EXPECT_FALSE(Loaded()->GetCredentials(0, name, user, password));
}

TEST_F(SiteTableTest, LoggedOffNothingDecryptsAndNothingIsWritten)
{
    Insert(u"abc", u"u", kLogin);
    auto table = Loaded();
    ASSERT_TRUE(SessionKeyMapping::Clear());

    std::u16string name, user = u"u", password = u"p", url, autoSend, plainValue = u"v";
    EXPECT_FALSE(table->GetCredentials(0, name, user, password));
    EXPECT_EQ(name, u"abc");
    EXPECT_EQ(user + password, u"up");
    EXPECT_FALSE(table->GetExportEntry(0, name, url, autoSend, plainValue));
    EXPECT_EQ(plainValue, u"v");
    EXPECT_FALSE(table->UpdateCredentials(u"abc", u"bob", u"x2"));
    EXPECT_FALSE(table->InsertEntry(u"new", u"u", u"0", PlainValue(kLogin)));
    EXPECT_FALSE(table->DeleteEntry(u"abc"));
    EXPECT_FALSE(table->InsertEntry(u"new", u"u", u"0", kLogin));
    EXPECT_EQ(Query("select count(*) from Ledger;"), 1);
    EXPECT_TRUE(fs::exists(ShortcutFile("abc")));

    // A different key (another logon's) cannot read the value either.
    std::uint8_t other[16] = {1};
    ASSERT_TRUE(SessionKeyMapping::Publish(other));
    EXPECT_FALSE(table->GetCredentials(0, name, user, password));
}

TEST_F(SiteTableTest, InsertBeyondTheBuffersFailsWithNothingWritten)
{
    // 1519 bytes of plaintext encrypt to 1520, whose Base64 text (2028 characters and a zero) fits 2048 bytes;
    // one byte more encrypts to 1536, whose text would need 2049.
    // Field lists of that many bytes: five items of 259 bytes and one of the rest, each with its two length bytes.
    const auto listOf = [](std::size_t bytes) {
        FieldList list(5, std::u16string(259, u'a'));
        list.push_back(std::u16string(bytes - 5 * 261 - 2, u'a'));
        return list;
    };
    auto table = Loaded();
    EXPECT_TRUE(table->InsertEntry(u"fits", u"u", u"0", PlainValue(listOf(1519))));
    EXPECT_FALSE(table->InsertEntry(u"too long", u"u", u"0", PlainValue(listOf(1520))));
    EXPECT_FALSE(table->InsertEntry(u"long text", u"u", u"0", std::u16string(2048, u'A')));
    // Field lists: one whose serialised form fits but whose stored text would not, one that does not serialise.
    EXPECT_FALSE(table->InsertEntry(u"long list", u"u", u"0", FieldList(7, std::u16string(250, u'n'))));
    EXPECT_FALSE(table->InsertEntry(u"longer list", u"u", u"0", FieldList(9, std::u16string(250, u'n'))));
    EXPECT_EQ(Query("select count(*) from Ledger;"), 1);
    EXPECT_FALSE(fs::exists(ShortcutFile("too long")));
}

TEST_F(SiteTableTest, UpdateBeyondTheBuffersFailsWithNothingChanged)
{
    const FieldList big = {u"text",
                           std::u16string(200, u'n'),
                           std::u16string(200, u'v'),
                           u"password",
                           std::u16string(200, u'n'),
                           std::u16string(200, u'v'),
                           u"extra",
                           std::u16string(250, u'x'),
                           std::u16string(250, u'y'),
                           std::u16string(150, u'z')};
    std::array<std::uint8_t, 2048> buffer{};
    std::size_t length = 0;
    ASSERT_TRUE(EncodeFieldList(big, buffer.data(), buffer.size(), length));
    ASSERT_EQ(length, 1487u); // 32 bytes below the largest list the buffers take
    Insert(u"big", u"u", big);
    auto table = Loaded();
    const auto before = Values();

    const std::u16string user(200, u'v');
    EXPECT_FALSE(table->UpdateCredentials(u"big", user, std::u16string(260, u'p'))); // item over 259 bytes
    EXPECT_FALSE(table->UpdateCredentials(u"big", user, std::u16string(233, u'p'))); // list of 1520 bytes
    EXPECT_EQ(Values(), before);
    EXPECT_EQ(Exported(*table, 0), big);
    EXPECT_TRUE(table->UpdateCredentials(u"big", user, std::u16string(232, u'p')));
}

TEST_F(SiteTableTest, AValueThatIsNoFieldListIsNotRead)
{
    {
        // Stored by hand: an insert refuses such a value.
        SiteTable fresh;
        fresh.Open();
        ASSERT_TRUE(fresh.InsertEntry(u"garbled", u"u", u"0", PlainValue(kLogin)));
        fresh.Close();
        ReplaceValueOf(u"garbled", std::string("\x05\x00"
                                               "ab",
                                               4));
    }
    auto table = Loaded();
    const auto before = Values();
    std::u16string name, user, password;
    EXPECT_FALSE(table->GetCredentials(0, name, user, password));
    EXPECT_EQ(name, u"garbled");
    EXPECT_FALSE(table->UpdateCredentials(u"garbled", u"bob", u"x"));
    EXPECT_EQ(Values(), before);
}

// Two programs with the same vault loaded: each change is checked against what is stored when it is made, not
// against what the program loaded.
TEST_F(SiteTableTest, ChangesCheckTheVaultUnderTheWriteLockNotTheLoad)
{
    Insert(u"shared", u"u", kLogin);
    auto first = Loaded();
    auto second = Loaded();

    // Both add the same new name: it is stored once.
    bool held = true;
    EXPECT_TRUE(first->InsertEntry(u"new", u"https://a.example/", u"0", PlainValue(kLogin), &held));
    EXPECT_FALSE(held);
    EXPECT_TRUE(second->InsertEntry(u"new", u"https://b.example/", u"0", PlainValue(kLogin), &held));
    EXPECT_TRUE(held);
    EXPECT_EQ(Query("select count(*) from Ledger where SSO_NAME='new';"), 1);

    // Both import the same file: the second batch sees the first one's rows.
    for (auto* table : {first.get(), second.get()}) {
        table->BeginBatch();
        EXPECT_TRUE(table->InsertEntry(u"imported", u"https://i.example/", u"0", PlainValue(kLogin), &held));
        table->CommitBatch();
    }
    EXPECT_TRUE(held);
    EXPECT_EQ(Query("select count(*) from Ledger where SSO_NAME='imported';"), 1);

    // One deletes the site the other then modifies or deletes: neither of those reports a change it did not make.
    EXPECT_TRUE(first->DeleteEntry(u"shared"));
    EXPECT_FALSE(second->UpdateCredentials(u"shared", u"bob", u"x2"));
    EXPECT_EQ(Query("select count(*) from Ledger where SSO_NAME='shared';"), 0);
    EXPECT_FALSE(second->DeleteEntry(u"shared"));
}

// The other program's modification is what a change builds on: fields it does not touch keep the stored values.
TEST_F(SiteTableTest, ModifyBuildsOnTheStoredValueNotTheLoadedOne)
{
    const FieldList three = {u"text", u"user", u"alice", u"password", u"pass", u"x1", u"hidden", u"pin", u"1234"};
    Insert(u"abc", u"u", three);
    auto first = Loaded();
    auto second = Loaded();
    FieldList changed = three;
    changed[8] = u"9999";
    changed[2] = u"carol";
    {
        std::array<std::uint8_t, 2048> serial{};
        std::size_t length = 0;
        ASSERT_TRUE(EncodeFieldList(changed, serial.data(), serial.size(), length));
        ReplaceValueOf(u"abc", std::string(reinterpret_cast<const char*>(serial.data()), length));
    }
    // The first program still has the old value loaded; it sets user name and password only.
    ASSERT_TRUE(first->UpdateCredentials(u"abc", u"bob", u"x2"));
    auto reloaded = Loaded();
    FieldList expected = changed;
    expected[2] = u"bob";
    expected[5] = u"x2";
    EXPECT_EQ(Exported(*reloaded, 0), expected);
}

TEST_F(SiteTableTest, AValueThatIsNoFieldListIsNotStored)
{
    auto table = Loaded();
    const std::string notALists[] = {std::string("\0\0\0", 3),
                                     std::string("\x05\x00"
                                                 "ab",
                                                 4),
                                     "plain text"};
    for (const auto& bytes : notALists)
        EXPECT_FALSE(table->InsertEntry(u"bad", u"u", u"0", PlainValueOfBytes(bytes)));
    EXPECT_FALSE(table->InsertEntry(u"bad", u"u", u"0", u"AAAA")); // three zero bytes
    EXPECT_EQ(Query("select count(*) from Ledger;"), 0);
    EXPECT_FALSE(fs::exists(ShortcutFile("bad")));
    EXPECT_TRUE(table->InsertEntry(u"good", u"u", u"0", PlainValue(kLogin)));
    EXPECT_EQ(Query("select count(*) from Ledger;"), 1);
}

TEST_F(SiteTableTest, StoredTextLongerThanTheBufferIsNotRead)
{
    Insert(u"abc", u"u", kLogin);
    {
        DbConnection db;
        db.Open(platform::FromNative(home_.VaultFile()));
        DbCommand command(db, std::u16string_view(u"update Ledger set SSO_VALUE=?;"));
        command.BindText(1, std::u16string(2048, u'A'));
        command.Execute();
    }
    auto table = Loaded();
    std::u16string name, user, password;
    EXPECT_FALSE(table->GetCredentials(0, name, user, password));
}

// A walk by index remembers where it is; a delete in the middle of a reading pass must not leave that place
// pointing at the deleted entry or one index off. Each case walks up to `walkedTo`, deletes `deleted`, and then
// reads every index, compared with what a fresh load shows.
TEST_F(SiteTableTest, ReadingByIndexAfterADeleteInTheMiddleOfAWalkSeesTheEntriesThatRemain)
{
    struct Case {
        int walkedTo;
        std::u16string deleted;
    };
    const Case cases[] = {
        {1, u"b"}, // the entry the walk stands on
        {2, u"a"}, // one before it
        {1, u"c"}, // one after it
        {3, u"d"}, // the last, standing on it
        {3, u"a"}, // the first, standing on the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::ToNative(c.deleted) + " deleted after walking to " + std::to_string(c.walkedTo));
        {
            SiteTable emptied;
            emptied.Open();
            ASSERT_TRUE(emptied.DeleteAll());
        }
        for (const char16_t* name : {u"a", u"b", u"c", u"d"})
            Insert(name, std::u16string(u"https://") + name + u".example/", kLogin);
        auto table = Loaded();
        table->BeginReading();
        for (int i = 0; i <= c.walkedTo; ++i) {
            std::u16string name, user, password;
            ASSERT_TRUE(table->GetCredentials(i, name, user, password));
        }
        ASSERT_TRUE(table->DeleteEntry(c.deleted));

        std::vector<std::u16string> expected;
        for (const char16_t* name : {u"a", u"b", u"c", u"d"})
            if (name != c.deleted)
                expected.emplace_back(name);
        // From the index walked to onwards first (the place remembered), then from the start.
        std::vector<int> order;
        for (int i = c.walkedTo; i <= 3; ++i)
            order.push_back(i);
        for (int i = 0; i <= 3; ++i)
            order.push_back(i);
        for (int i : order) {
            std::u16string name, url, user, password;
            const bool exists = i < static_cast<int>(expected.size());
            EXPECT_EQ(table->GetSite(i, name, url), exists) << "index " << i;
            EXPECT_EQ(table->GetCredentials(i, name, user, password), exists) << "index " << i;
            if (exists) {
                EXPECT_EQ(platform::ToNative(name), platform::ToNative(expected[static_cast<std::size_t>(i)]))
                    << "index " << i;
                EXPECT_EQ(platform::ToNative(user), "alice") << "index " << i;
                EXPECT_EQ(platform::ToNative(url), "https://" + platform::ToNative(name) + ".example/");
            }
        }
        table->EndReading();
    }
}

} // namespace
