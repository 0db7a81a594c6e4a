/*
 * Compiles one SQL text, UTF-8 or UTF-16, into a statement owned for the command's lifetime, binds
 * its numbered parameters, and runs it through a DbReader, which steps the statement and resets
 * it. Every engine failure becomes a database_error with the connection's last message, by way of
 * Raise.
 */
#include "core/DbCommand.h"

#include <climits>
#include <sqlite3.h>
#include <stdexcept>

#include "core/DbConnection.h"

namespace sqlite3x {

namespace {

// Both constructors go through here, so a closed connection fails with the layer's own message
// before the engine is handed a null handle.
sqlite3* OpenHandle(DbConnection& connection)
{
    if (!connection.IsOpen())
        throw database_error("database is not open");
    return connection.Handle();
}

// The engine takes int lengths for statements and text.
int CheckedLength(std::size_t length)
{
    if (length > static_cast<std::size_t>(INT_MAX))
        throw database_error(sqlite3_errstr(SQLITE_TOOBIG));
    return static_cast<int>(length);
}

} // namespace

void DbCommand::Finalizer::operator()(sqlite3_stmt* statement) const noexcept
{
    sqlite3_finalize(statement);
}

DbCommand::DbCommand(DbConnection& connection, std::string_view sql) : connection_(connection)
{
    sqlite3* db = OpenHandle(connection);
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.data(), CheckedLength(sql.size()), &raw, nullptr);
    // Ownership is taken before the result is checked, so whatever the engine handed back is still
    // finalized when Raise throws out of the constructor.
    statement_.reset(raw);
    if (rc != SQLITE_OK)
        connection_.Raise();
    // Zero for a text of only blanks or comments, which prepares to a null statement; QueryInt and
    // the reader's index check rely on this count.
    columns_ = sqlite3_column_count(statement_.get());
}

DbCommand::DbCommand(DbConnection& connection, std::u16string_view sql) : connection_(connection)
{
    sqlite3* db = OpenHandle(connection);
    sqlite3_stmt* raw = nullptr;
    // The engine takes bytes, not code units: 10 UTF-16 units are passed as 20.
    const int bytes = CheckedLength(sql.size() * sizeof(char16_t));
    const int rc = sqlite3_prepare16_v2(db, sql.data(), bytes, &raw, nullptr);
    statement_.reset(raw);
    if (rc != SQLITE_OK)
        connection_.Raise();
    columns_ = sqlite3_column_count(statement_.get());
}

DbCommand::~DbCommand() = default;

void DbCommand::BindInt(int index, int value)
{
    if (sqlite3_bind_int(statement_.get(), index, value) != SQLITE_OK)
        connection_.Raise();
}

void DbCommand::BindBlob(int index, const void* bytes, std::size_t length)
{
    // A null pointer would bind NULL; an empty byte string stays a (zero-length) blob.
    static const unsigned char kEmpty = 0;
    const void* data = bytes ? bytes : &kEmpty;
    // SQLITE_TRANSIENT makes the engine copy the bytes, so the caller's buffer may go as soon as
    // this returns.
    if (sqlite3_bind_blob64(statement_.get(), index, data, length, SQLITE_TRANSIENT) != SQLITE_OK)
        connection_.Raise();
}

void DbCommand::BindText(int index, std::u16string_view text)
{
    // An empty view may carry no data pointer; binding u"" in its place keeps the value empty text
    // rather than NULL.
    const void* data = text.data() ? static_cast<const void*>(text.data()) : u"";
    const int bytes = CheckedLength(text.size() * sizeof(char16_t));
    if (sqlite3_bind_text16(statement_.get(), index, data, bytes, SQLITE_TRANSIENT) != SQLITE_OK)
        connection_.Raise();
}

DbReader DbCommand::OpenReader()
{
    return DbReader(*this);
}

void DbCommand::Execute()
{
    DbReader reader = OpenReader();
    // Only one step is taken: a statement that yields rows stops at its first, and Close resets it
    // for the next run.
    reader.Next();
    reader.Close();
}

int DbCommand::QueryInt()
{
    if (columns_ == 0) // no row of it could ever hold an integer: refused before it runs
        throw database_error("index out of range");
    DbReader reader = OpenReader();
    if (!reader.Next())
        throw database_error("nothing to read");
    // Column 0 of the first row; the reader's destructor resets the statement on the way out.
    return reader.GetInt(0);
}

} // namespace sqlite3x
