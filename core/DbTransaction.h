#pragma once
#include <functional>
#include <string_view>

namespace sqlite3x {

class DbCommand;
class DbConnection;

// A write transaction: Begin takes the database's write lock at once (BEGIN IMMEDIATE), so every check read inside
// it holds until the commit. Rolls back when destroyed while still in a transaction.
class DbTransaction {
public:
    explicit DbTransaction(DbConnection& connection, bool start = false);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    void Begin();
    // Takes the write lock at once, so what is read inside cannot change before the commit.
    void BeginImmediate();
    void Commit();
    void Rollback();

private:
    DbConnection& connection_;
    bool inTransaction_ = false;
};

// Runs `body` inside one transaction: committed when it returns, rolled back when it throws.
void InTransaction(DbConnection& connection, const std::function<void()>& body);

// Prepares one statement, lets `bind` set its parameters, and executes it inside its own transaction.
void ExecuteInTransaction(DbConnection& connection, std::u16string_view sql,
                          const std::function<void(DbCommand&)>& bind = {});

} // namespace sqlite3x
