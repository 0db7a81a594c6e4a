/*
 * Tests DbReader against a DbConnection opened on a temporary vault file. Each test starts with
 * table T holding rows 1, 2 and 3, with NULL in B and S. The tests cover the out-of-range and
 * closed-reader errors, and show that readers opened from one DbCommand share its statement, which
 * only the last close resets. They also check that bound int, blob and text values come back as
 * stored, and that failed binds and steps carry the engine's own message.
 */
#include "core/DbReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/DbCommand.h"
#include "core/DbConnection.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

using sqlite3x::database_error;
using sqlite3x::DbCommand;
using sqlite3x::DbConnection;
using sqlite3x::DbReader;
using testing::ElementsAre;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

class DbReaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        db.Open(platform::FromNative(home.VaultFile()));
        db.Execute(u"create table T(N,B,S);");
        db.Execute(u"insert into T values(1,NULL,NULL);");
        db.Execute(u"insert into T values(2,NULL,NULL);");
        db.Execute(u"insert into T values(3,NULL,NULL);");
    }

    testing_support::TempHome home;
    DbConnection db;
};

TEST_F(DbReaderTest, AClosedReaderRefusesEverythingAndABadColumnIsOutOfRange)
{
    DbCommand select(db, u"select N from T order by N;");
    DbReader reader = select.OpenReader();
    ASSERT_TRUE(reader.Next());
    // The query selects one column, so 0 is the only valid index, and both -1 and 1 throw "index
    // out of range".
    for (int index : {-1, 1})
        EXPECT_THAT([&] { reader.GetInt(index); }, ThrowsMessage<database_error>(StrEq("index out of range")));

    reader.Close();
    // A second Close on a closed reader does not throw, but every later access throws "reader is
    // closed".
    reader.Close();
    const auto closed = ThrowsMessage<database_error>(StrEq("reader is closed"));
    EXPECT_THAT([&] { reader.Next(); }, closed);
    EXPECT_THAT([&] { reader.GetInt(0); }, closed);
    EXPECT_THAT([&] { reader.GetText(0); }, closed);
    EXPECT_THAT([&] { reader.GetBlob(0); }, closed);

    DbReader moved = select.OpenReader();
    // Moving a reader makes the source behave as a closed reader, while the target keeps the open
    // cursor.
    DbReader target = std::move(moved);
    EXPECT_THAT([&] { moved.Next(); }, closed);
    EXPECT_TRUE(target.Next());
}

TEST_F(DbReaderTest, OnlyTheLastReaderToCloseResetsTheStatement)
{
    DbCommand select(db, u"select N from T order by N;");
    DbReader first = select.OpenReader();
    ASSERT_TRUE(first.Next());
    EXPECT_EQ(first.GetInt(0), 1);
    {
        // Because it steps the same statement as first, it gets row 2, and leaving the block must
        // not reset the statement while first is still open, as first then reading 3 shows.
        DbReader second = select.OpenReader(); // shares the statement
        ASSERT_TRUE(second.Next());
        EXPECT_EQ(second.GetInt(0), 2);
    }
    ASSERT_TRUE(first.Next());
    EXPECT_EQ(first.GetInt(0), 3);
    first.Close();

    // With every reader closed the statement was reset, so a new reader starts over at 1.
    DbReader again = select.OpenReader();
    ASSERT_TRUE(again.Next());
    EXPECT_EQ(again.GetInt(0), 1);
    again.Close();
    EXPECT_EQ(select.QueryInt(), 1);
    EXPECT_EQ(select.QueryInt(), 1); // runs again: QueryInt closed its reader
}

TEST_F(DbReaderTest, BoundValuesComeBackAsStored)
{
    const std::u16string text = u"Zo\u00eb \u20ac \U0001F511";
    const std::uint8_t bytes[] = {0x00, 0xFF, 0x00, 0x7F};
    {
        DbCommand insert(db, u"insert into T values(?,?,?);");
        // -2147483647 - 1 is the smallest 32-bit int, written this way because 2147483648 alone
        // does not fit in int.
        insert.BindInt(1, -2147483647 - 1);
        insert.BindBlob(2, bytes, sizeof bytes);
        insert.BindText(3, text);
        insert.Execute();
        insert.BindInt(1, 10);
        // A null pointer with length 0 binds an empty blob, which typeof later reports as blob
        // rather than null.
        insert.BindBlob(2, nullptr, 0);
        insert.BindText(3, std::u16string_view());
        insert.Execute();
    }
    // N < 1 picks the row holding the smallest int and N = 10 picks the second insert, so fixture
    // rows 1 to 3 stay out; columns 3 and 4 report the stored types of B and S.
    DbCommand select(db, "select N,B,S,typeof(B),typeof(S) from T where N < 1 or N = 10 order by N;");
    DbReader reader = select.OpenReader();
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetInt(0), -2147483647 - 1);
    EXPECT_THAT(reader.GetBlob(1), ElementsAre(0x00, 0xFF, 0x00, 0x7F));
    EXPECT_EQ(reader.GetText(2), platform::ToAnsi(text)); // UTF-8 as the engine converts it
    ASSERT_TRUE(reader.Next());
    EXPECT_TRUE(reader.GetBlob(1).empty());
    EXPECT_EQ(reader.GetText(3), "blob"); // empty values stay a blob and a text, not NULL
    EXPECT_EQ(reader.GetText(4), "text");
    EXPECT_FALSE(reader.Next());

    // The fixture rows hold NULL in B and S, and the getters return these as an empty blob and an
    // empty string.
    DbCommand nulls(db, u"select B,S from T where N = 1;");
    DbReader nullReader = nulls.OpenReader();
    ASSERT_TRUE(nullReader.Next());
    EXPECT_TRUE(nullReader.GetBlob(0).empty());
    EXPECT_EQ(nullReader.GetText(1), "");
}

TEST_F(DbReaderTest, RefusedBindsAndStepsCarryTheEngineMessage)
{
    DbCommand insert(db, "insert into T values(?,?,?);");
    // The statement has three parameters, so index 4 is refused with the engine's own text.
    EXPECT_THAT([&] { insert.BindInt(4, 1); }, ThrowsMessage<database_error>(StrEq("column index out of range")));

    db.Execute(u"create table U(A not null);");
    DbCommand missing(db, u"insert into U values(?);");
    // With nothing bound, the parameter is NULL, which the NOT NULL column rejects.
    EXPECT_THAT([&] { missing.Execute(); }, ThrowsMessage<database_error>(StrEq("NOT NULL constraint failed: U.A")));
    missing.BindInt(1, 4);
    EXPECT_NO_THROW(missing.Execute()); // the failed step left the statement reset
    EXPECT_EQ(db.QueryInt(u"select A from U;"), 4);
}

} // namespace
