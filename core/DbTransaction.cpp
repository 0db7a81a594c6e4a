#include "core/DbTransaction.h"

#include "core/DbCommand.h"
#include "core/DbConnection.h"

namespace sqlite3x {

DbTransaction::DbTransaction(DbConnection& connection, bool start) : connection_(connection)
{
    if (start)
        Begin();
}

DbTransaction::~DbTransaction()
{
    if (!inTransaction_)
        return;
    try {
        Rollback();
    } catch (...) {
        // Never throw from a destructor: a failed rollback (closed connection, transaction already ended by the
        // engine) leaves nothing to undo.
    }
}

void DbTransaction::Begin()
{
    // The write lock is taken here, not at the first write: what the transaction reads before it writes (a name
    // check, a key check) cannot change under it, and two writers queue instead of both acting on a stale read.
    connection_.Execute("begin immediate;");
    inTransaction_ = true;
}

void DbTransaction::BeginImmediate()
{
    connection_.Execute("begin immediate;");
    inTransaction_ = true;
}

void DbTransaction::Commit()
{
    // A refused commit leaves the transaction open, and the flag with it, so the guard still rolls back.
    connection_.Execute("commit;");
    inTransaction_ = false;
}

void DbTransaction::Rollback()
{
    connection_.Execute("rollback;");
    inTransaction_ = false;
}

void InTransaction(DbConnection& connection, const std::function<void()>& body)
{
    DbTransaction transaction(connection, true);
    body();
    transaction.Commit();
}

void ExecuteInTransaction(DbConnection& connection, std::u16string_view sql,
                          const std::function<void(DbCommand&)>& bind)
{
    InTransaction(connection, [&] {
        DbCommand command(connection, sql);
        if (bind)
            bind(command);
        command.Execute();
    });
}

} // namespace sqlite3x
