#include "core/DbTransaction.h"

#include <memory>

#include <gtest/gtest.h>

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
    int Rows() { return db.QueryInt(u"select count(*) from T;"); }

    testing_support::TempHome home;
    DbConnection db;
};

TEST_F(DbTransactionTest, DestroyedAfterBeginRollsBack)
{
    {
        DbTransaction transaction(db);
        transaction.Begin();
        db.Execute(u"insert into T values(1);");
    }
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
    EXPECT_EQ(Rows(), 2);
}

TEST_F(DbTransactionTest, DestructorSwallowsAFailedRollback)
{
    auto transaction = std::make_unique<DbTransaction>(db, true);
    db.Execute("rollback;"); // the transaction ends behind the guard's back
    EXPECT_NO_THROW(transaction.reset());
    EXPECT_NO_THROW(DbTransaction(db, true)); // and the connection is usable
}

} // namespace
