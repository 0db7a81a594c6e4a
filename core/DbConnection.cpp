#include "core/DbConnection.h"

#include <sqlite3.h>

#include "core/DbCommand.h"
#include "platform/FileProblem.h"
#include "platform/PrivateFile.h"
#include "platform/Text.h"

namespace sqlite3x {

namespace {

// Names the engine does not treat as a file of ours: a private temporary or an in-memory database.
bool IsFileName(const std::u16string& path)
{
    return !path.empty() && path != u":memory:";
}

// "unable to open database", with the file and, where it can be named, what is in the way as a second line.
database_error OpenError(const std::u16string& path)
{
    std::string detail;
    if (IsFileName(path)) {
        detail = platform::ToNative(path);
        const std::u16string problem = platform::FileOpenProblem(path);
        if (!problem.empty())
            detail += ": " + platform::ToNative(problem);
    }
    return database_error("unable to open database", detail);
}

} // namespace

void DbConnection::Closer::operator()(sqlite3* db) const noexcept
{
    // close_v2 defers the close until the last statement is finalized, so nothing leaks and nothing throws.
    sqlite3_close_v2(db);
}

DbConnection::DbConnection() = default;

DbConnection::~DbConnection() = default;

void DbConnection::Open(const std::u16string& path)
{
    if (IsOpen())
        Close();
    if (IsFileName(path) && !platform::CreatePrivateFile(path))
        throw OpenError(path);

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open16(path.c_str(), &raw);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK || !db)
        throw OpenError(path);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    // Deleted content is overwritten with zeros: a replaced or deleted wrapped key must not linger in free space.
    // A file created here stores its text as UTF-16le whatever the host's byte order; an existing one keeps its own.
    if (sqlite3_exec(db.get(), "PRAGMA secure_delete=ON;", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db.get(), "PRAGMA encoding='UTF-16le';", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw database_error("unable to open database");
    db_ = std::move(db);
}

void DbConnection::Close()
{
    if (!IsOpen())
        return;
    if (sqlite3_close(db_.get()) != SQLITE_OK)
        Raise();
    static_cast<void>(db_.release()); // the engine has closed it
}

void DbConnection::Execute(std::string_view sql)
{
    if (!IsOpen())
        throw database_error("database is not open");
    DbCommand(*this, sql).Execute();
}

void DbConnection::Execute(std::u16string_view sql)
{
    if (!IsOpen())
        throw database_error("database is not open");
    DbCommand(*this, sql).Execute();
}

int DbConnection::QueryInt(std::string_view sql)
{
    if (!IsOpen())
        throw database_error("database is not open");
    return DbCommand(*this, sql).QueryInt();
}

int DbConnection::QueryInt(std::u16string_view sql)
{
    if (!IsOpen())
        throw database_error("database is not open");
    return DbCommand(*this, sql).QueryInt();
}

void DbConnection::Raise() const
{
    if (!IsOpen())
        throw database_error("database is not open");
    throw database_error(sqlite3_errmsg(db_.get()));
}

} // namespace sqlite3x
