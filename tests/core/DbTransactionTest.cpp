/*
 * Tests DbTransaction and the ExecuteInTransaction and InTransaction helpers on a vault file
 * holding table T(A). The tests show that a transaction begun in its constructor holds the write
 * lock against a second raw sqlite connection. They show that destruction without Commit rolls
 * back, and that Commit or Rollback settles the outcome before destruction. They also check that
 * the destructor swallows a failed rollback, and that the helpers leave no rows and no open
 * transaction when a statement fails.
 */
#include "core/DbTransaction.h"

#include <memory>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/DatabaseError.h"
#include "core/DbCommand.h"
#include "core/DbConnection.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

using sqlite3x::DbConnection;
using sqlite3x::DbTransaction;

namespace {

class DbTransactionTest : public testing::Test {
protected:
    void SetUp() override
    {
        db.Open(platform::FromNative(home.VaultFile()));
        db.Execute(u"create table T(A);");
    }
    // Counts the rows of T through the same connection, so uncommitted rows inside an open
    // transaction would be counted too.
    int Rows() { return db.QueryInt(u"select count(*) from T;"); }

    testing_support::TempHome home;
    DbConnection db;
};

// A transaction holds the write lock from its start: a second writer cannot begin until it ends, so nothing read
// inside it changes before its writes.
TEST_F(DbTransactionTest, BeginTakesTheWriteLock)
{
    // A second connection opened with the plain sqlite C API on the same file, independent of
    // DbConnection, competes for the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(home.VaultFile().c_str(), &other), SQLITE_OK);
    const auto otherBegins = [&] {
        // begin immediate succeeds only if no other connection holds the write lock; a successful
        // probe is rolled back at once so it never keeps the lock itself.
        const bool began = sqlite3_exec(other, "begin immediate;", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (began)
            sqlite3_exec(other, "rollback;", nullptr, nullptr, nullptr);
        return began;
    };
    {
        // Passing true begins the transaction in the constructor, the same as calling Begin
        // afterwards as the next test does.
        DbTransaction transaction(db, true);
        EXPECT_FALSE(otherBegins()) << "a second writer got in before the first wrote";
    }
    // Once the guard is destroyed, its rollback releases the lock and the probe gets in.
    EXPECT_TRUE(otherBegins());
    sqlite3_close(other);
}

TEST_F(DbTransactionTest, DestroyedAfterBeginRollsBack)
{
    {
        DbTransaction transaction(db);
        transaction.Begin();
        db.Execute(u"insert into T values(1);");
    }
    // No Commit was called, so the destructor rolled the insert back.
    EXPECT_EQ(Rows(), 0);
    {
        DbTransaction started(db, true);
        db.Execute(u"insert into T values(1);");
    }
    EXPECT_EQ(Rows(), 0);
}

TEST_F(DbTransactionTest, DestroyedAfterCommitOrRollbackLeavesTheOutcome)
{
    {
        DbTransaction transaction(db, true);
        db.Execute(u"insert into T values(1);");
        transaction.Commit();
    }
    EXPECT_EQ(Rows(), 1);
    {
        DbTransaction transaction(db, true);
        db.Execute(u"insert into T values(2);");
        transaction.Rollback();
        db.Execute(u"insert into T values(3);"); // outside any transaction now: kept
    }
    // Row 1 was committed and row 3 was written after the rollback, so two rows remain and row 2
    // is gone.
    EXPECT_EQ(Rows(), 2);
}

TEST_F(DbTransactionTest, DestructorSwallowsAFailedRollback)
{
    auto transaction = std::make_unique<DbTransaction>(db, true);
    db.Execute("rollback;"); // the transaction ends behind the guard's back
    // The guard's rollback fails because no transaction is open, but the destructor does not let
    // that failure escape.
    EXPECT_NO_THROW(transaction.reset());
    EXPECT_NO_THROW(DbTransaction(db, true)); // and the connection is usable
}

TEST_F(DbTransactionTest, OneStatementInItsOwnTransactionCommitsOrLeavesNothing)
{
    // The callback binds the parameters before the single statement runs and commits.
    sqlite3x::ExecuteInTransaction(db, u"insert into T values(?);", [](sqlite3x::DbCommand& c) { c.BindInt(1, 7); });
    sqlite3x::ExecuteInTransaction(db, u"insert into T values(8);");
    EXPECT_EQ(Rows(), 2);
    // A statement on a missing table throws database_error and commits nothing.
    EXPECT_THROW(sqlite3x::ExecuteInTransaction(db, u"insert into Missing values(1);"), sqlite3x::database_error);
    // A body that fails after a first statement leaves nothing of it, and no transaction open.
    EXPECT_THROW(sqlite3x::InTransaction(db,
                                         [&] {
                                             db.Execute(u"insert into T values(9);");
                                             db.Execute(u"insert into Missing values(1);");
                                         }),
                 sqlite3x::database_error);
    // Row 9 was rolled back with the failing body, so the count is still 2.
    EXPECT_EQ(Rows(), 2);
    // Beginning anew succeeds, which sqlite refuses inside an already open transaction, so the
    // helper closed its own.
    EXPECT_NO_THROW(DbTransaction(db, true));
}

} // namespace
