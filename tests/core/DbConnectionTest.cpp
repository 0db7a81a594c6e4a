/*
 * Exercises the sqlite3x connection wrapper over SQLite, with a fixture that opens a vault file in
 * a fresh temporary home before each test. The tests compare a new file (UTF-16le, mode 0600,
 * secure_delete on) with an existing file that keeps its own encoding and mode. They also cover
 * the detailed open errors, the error every operation raises on a closed connection, how Execute
 * and QueryInt read results, engine messages passing through, and the lifetime rules between a
 * connection and its commands. The last two tests cover locking: a lock held on the same thread
 * outlasts the busy wait and fails, while one held by a helper process is waited out, confirmed by
 * reading the writer thread's current system call from /proc.
 */
#include "core/DbConnection.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/DbCommand.h"
#include "core/DbTransaction.h"
#include "platform/Text.h"
#include "tests/helpers/ChildProcess.h"
#include "tests/helpers/TempHome.h"

using sqlite3x::database_error;
using sqlite3x::DbCommand;
using sqlite3x::DbConnection;
using sqlite3x::DbTransaction;
using testing::StrEq;
using testing::ThrowsMessage;

namespace {

std::u16string U16(const std::string& path)
{
    return platform::FromNative(path);
}

mode_t ModeOf(const std::string& path)
{
    // Masking with 07777 keeps the permission, setuid/setgid and sticky bits and drops the
    // file-type bits, so 0600 compares directly; a failed stat gives 0, which no expected mode
    // matches.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

class DbConnectionTest : public testing::Test {
protected:
    void SetUp() override { db.Open(U16(home.VaultFile())); }

    testing_support::TempHome home;
    DbConnection db;
};

TEST_F(DbConnectionTest, NewFileIsUtf16leOwnerOnlyWithSecureDeleteAndPrivateJournal)
{
    db.Execute(u"create table T(A);");
    EXPECT_EQ(ModeOf(home.VaultFile()), 0600u);
    {
        DbCommand encoding(db, "PRAGMA encoding;");
        auto reader = encoding.OpenReader();
        ASSERT_TRUE(reader.Next());
        EXPECT_EQ(reader.GetText(0), "UTF-16le");
    }
    EXPECT_EQ(db.QueryInt("PRAGMA secure_delete;"), 1);

    DbTransaction transaction(db, true);
    db.Execute(u"insert into T values(1);");
    // The journal exists only while the write transaction is open, so the check comes before
    // `transaction` leaves scope.
    EXPECT_EQ(ModeOf(home.VaultFile() + "-journal"), 0600u); // the engine gives journals the file's mode
}

TEST_F(DbConnectionTest, ExistingFileKeepsItsEncodingAndMode)
{
    // The file is created empty with mode 0640 and filled through the raw SQLite API, so it has
    // SQLite's default UTF-8 encoding before the wrapper ever opens it.
    const std::string other = home.DataFolder() + "/utf8.db";
    testing_support::WriteFile(other, "");
    ::chmod(other.c_str(), 0640);
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &raw), SQLITE_OK);
        // The raw handle is closed at the end of this block, before the wrapper opens the same
        // file.
        std::unique_ptr<sqlite3, decltype(&sqlite3_close)> plain(raw, &sqlite3_close);
        ASSERT_EQ(sqlite3_exec(raw, "create table T(A); insert into T values('x');", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    DbConnection existing;
    existing.Open(U16(other));
    DbCommand encoding(existing, "PRAGMA encoding;");
    auto reader = encoding.OpenReader();
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetText(0), "UTF-8");
    EXPECT_EQ(ModeOf(other), 0640u);
}

// The text stays "unable to open database"; the detail names the file and what is in the way.
TEST(DbConnectionOpen, UnableToOpenNamesTheFileAndTheCause)
{
    testing_support::TempHome home;
    const std::string root = home.Root();
    testing_support::WriteFile(root + "/plain-file", "x");
    // A folder named like the vault file supplies the third case.
    std::filesystem::create_directories(root + "/Orvanta.dbx");
    struct Case {
        std::string path;
        std::string cause;
    } cases[] = {
        {root + "/no-such-folder/Orvanta.dbx", ": the folder " + root + "/no-such-folder does not exist"},
        {root + "/plain-file/Orvanta.dbx", ": " + root + "/plain-file is not a folder"},
        {root + "/Orvanta.dbx", ": it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DbConnection db;
        try {
            db.Open(U16(c.path));
            ADD_FAILURE() << "opened";
        } catch (const database_error& error) {
            EXPECT_STREQ(error.what(), "unable to open database");
            // The detail is the path followed by the cause, e.g. root + "/plain-file/Orvanta.dbx"
            // + ": " + root + "/plain-file is not a folder".
            EXPECT_EQ(error.detail(), c.path + c.cause);
        }
        // A failed open must leave the connection closed.
        EXPECT_FALSE(db.IsOpen());
    }
}

TEST(DbConnectionClosed, EveryOperationIsNotOpenAndCloseDoesNothing)
{
    DbConnection db;
    // Closing a never-opened connection must not throw; every other operation, including building
    // a DbCommand, throws "database is not open".
    db.Close();
    const auto notOpen = ThrowsMessage<database_error>(StrEq("database is not open"));
    EXPECT_THAT([&] { db.Execute("select 1;"); }, notOpen);
    EXPECT_THAT([&] { db.Execute(u"select 1;"); }, notOpen);
    EXPECT_THAT([&] { db.QueryInt("select 1;"); }, notOpen);
    EXPECT_THAT([&] { db.QueryInt(u"select 1;"); }, notOpen);
    EXPECT_THAT([&] { DbCommand command(db, u"select 1;"); }, notOpen);
}

TEST_F(DbConnectionTest, ExecuteReadsOnlyTheFirstRowAndQueryIntNeedsARowAndAColumn)
{
    db.Execute(u"create table T(A);");
    db.Execute("insert into T values(5);");
    db.Execute(u"insert into T values(7);");
    // Execute on a multi-row select must not throw on the extra rows; QueryInt returns the first
    // column of the first row, so descending order gives 7.
    EXPECT_NO_THROW(db.Execute(u"select A from T order by A;"));
    EXPECT_EQ(db.QueryInt(u"select A from T order by A desc;"), 7);
    EXPECT_EQ(db.QueryInt("select count(*) from T;"), 2);

    EXPECT_THAT([&] { db.QueryInt(u"select A from T where A > 100;"); },
                ThrowsMessage<database_error>(StrEq("nothing to read")));
    EXPECT_THAT([&] { db.QueryInt("PRAGMA user_version=3;"); },
                ThrowsMessage<database_error>(StrEq("index out of range")));
}

TEST_F(DbConnectionTest, EngineFailuresCarryTheEngineMessage)
{
    db.Execute(u"create table T(A unique);");
    db.Execute(u"insert into T values(1);");
    EXPECT_THAT([&] { db.Execute(u"selec 1;"); }, ThrowsMessage<database_error>(StrEq("near \"selec\": syntax error")));
    // The second 1 breaks the unique column, and the expected message is SQLite's own text, passed
    // through unchanged.
    EXPECT_THAT([&] { db.Execute("insert into T values(1);"); },
                ThrowsMessage<database_error>(StrEq("UNIQUE constraint failed: T.A")));
}

TEST_F(DbConnectionTest, CloseWhileACommandLivesIsRefusedAndStaysOpen)
{
    {
        DbCommand command(db, u"select 1;");
        // While a prepared statement lives, Close fails with SQLite's message, yet the connection
        // stays usable and the command still runs; once the block ends, Close succeeds.
        EXPECT_THAT([&] { db.Close(); }, ThrowsMessage<database_error>(StrEq(
                                             "unable to close due to unfinalized statements or unfinished backups")));
        EXPECT_TRUE(db.IsOpen());
        EXPECT_EQ(command.QueryInt(), 1);
    }
    db.Close();
    EXPECT_FALSE(db.IsOpen());
}

TEST(DbConnectionLifetime, DestroyingTheConnectionBeforeItsCommandLeaksNothing)
{
    testing_support::TempHome home;
    auto db = std::make_unique<DbConnection>();
    db->Open(U16(home.VaultFile()));
    auto command = std::make_unique<DbCommand>(*db, u"select 1;");
    EXPECT_NO_THROW(db.reset()); // the engine keeps the handle until the statement goes
    // Destroying the command must still work after its connection object is gone.
    EXPECT_NO_THROW(command.reset());
}

TEST_F(DbConnectionTest, AWriteThatMeetsALockHeldBeyondTheBusyWaitFails)
{
    db.Execute(u"create table T(A);");
    DbConnection other;
    other.Open(U16(home.VaultFile()));
    DbTransaction writing(other, true);
    other.Execute(u"insert into T values(1);");

    // The lock outlasts the wait (it is held by this very thread): the engine's message, after the wait.
    EXPECT_EQ(db.QueryInt(u"pragma busy_timeout;"), DbConnection::kBusyTimeoutMs);
    EXPECT_THAT([&] { db.Execute(u"insert into T values(2);"); },
                ThrowsMessage<database_error>(StrEq("database is locked")));
}

// The system call a thread is in, by its number (-1 while it runs in user space or has ended).
long CurrentSystemCall(pid_t thread)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    // The first field is the system call number; a failed read, as for "running" or an ended
    // thread whose file is gone, gives -1.
    return in >> number ? number : -1;
}

bool IsSleeping(long systemCall)
{
#ifdef SYS_nanosleep
    // The guard allows builds whose headers do not define SYS_nanosleep.
    if (systemCall == SYS_nanosleep)
        return true;
#endif
    return systemCall == SYS_clock_nanosleep;
}

// Another program is in the middle of a write: a write here waits for it instead of failing, and both rows land.
TEST_F(DbConnectionTest, AWriteWaitsWhileAnotherProcessHoldsAWriteTransaction)
{
    db.Execute(u"create table T(A);");
    // The helper, in its own process, inserts 'holder' inside an open write transaction and prints
    // "held" only once it holds the lock.
    testing_support::ChildProcess holder({testing_support::HelperPath("core_helper"), "hold-write", home.VaultFile()});
    ASSERT_EQ(holder.ReadLine(), "held");

    std::atomic<pid_t> writerThread{0};
    std::atomic<bool> finished{false};
    std::string failure;
    std::thread writer([&] {
        // The kernel thread id is what names the thread's entry under /proc/self/task.
        writerThread = static_cast<pid_t>(::syscall(SYS_gettid));
        try {
            db.Execute(u"insert into T values('waiter');");
        } catch (const database_error& error) {
            failure = error.what();
        }
        finished = true;
    });
    // The holder lets go only once the write is in its busy wait (asleep between tries), or has already given up.
    while (!finished && !(writerThread != 0 && IsSleeping(CurrentSystemCall(writerThread))))
        std::this_thread::yield();
    // Closing its input makes the helper commit and print "committed", which releases the lock for
    // the waiting write.
    holder.CloseInput();
    writer.join();
    EXPECT_EQ(holder.ReadLine(), "committed");

    EXPECT_EQ(failure, "") << "the write gave up instead of waiting";
    // Both the helper's 'holder' row and this write's 'waiter' row must be present.
    EXPECT_EQ(db.QueryInt(u"select count(*) from T where A in ('holder', 'waiter');"), 2);
}

} // namespace
