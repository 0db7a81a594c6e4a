#pragma once
namespace sqlite3x {

class DbConnection;

// Rolls back when destroyed while still in a transaction.
class DbTransaction {
public:
    explicit DbTransaction(DbConnection& connection, bool start = false);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    void Begin();
    void Commit();
    void Rollback();

private:
    DbConnection& connection_;
    bool inTransaction_ = false;
};

} // namespace sqlite3x
