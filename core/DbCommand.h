/*
 * Owns a compiled statement from prepare to finalize. Each DbReader made over it shares its one
 * cursor, and the count of open readers decides when the statement is reset.
 */
#pragma once
// One prepared statement with numbered parameters (from 1).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/DbReader.h"

struct sqlite3_stmt;

namespace sqlite3x {

class DbConnection;

class DbCommand {
public:
    DbCommand(DbConnection& connection, std::string_view sql);
    DbCommand(DbConnection& connection, std::u16string_view sql);
    ~DbCommand();
    DbCommand(const DbCommand&) = delete;
    DbCommand& operator=(const DbCommand&) = delete;

    void BindInt(int index, int value);
    void BindBlob(int index, const void* bytes, std::size_t length);
    void BindText(int index, std::u16string_view text);

    DbReader OpenReader();
    void Execute();
    int QueryInt();

    int ColumnCount() const { return columns_; }

private:
    // DbReader steps and reads statement_ directly and keeps readers_ up to date.
    friend class DbReader;
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const noexcept;
    };
    // A reference: the connection must outlive the command, whose errors it raises.
    DbConnection& connection_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
    int columns_ = 0;
    int readers_ = 0;
};

} // namespace sqlite3x
