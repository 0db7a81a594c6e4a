/*
 * Steps one command's statement and reads typed columns of the current row. All readers of a
 * command share its statement, and only closing the last of them resets it for another run.
 */
#include "core/DbReader.h"

#include <sqlite3.h>
#include <stdexcept>

#include "core/DbCommand.h"
#include "core/DbConnection.h"

namespace sqlite3x {

DbReader::DbReader(DbCommand& command) : command_(&command)
{
    // Counted once here; Close takes the count back.
    ++command.readers_;
}

DbReader::~DbReader()
{
    Close();
}

DbReader::DbReader(DbReader&& other) noexcept : command_(other.command_)
{
    // The moved-from reader is emptied, so only this one counts against the command, and its Close
    // or destructor does nothing.
    other.command_ = nullptr;
}

DbReader& DbReader::operator=(DbReader&& other) noexcept
{
    if (this != &other) {
        // The reader's own command is given up first, which resets that statement if this was its
        // last reader.
        Close();
        command_ = other.command_;
        other.command_ = nullptr;
    }
    return *this;
}

bool DbReader::Next()
{
    if (!command_)
        throw database_error("reader is closed");
    sqlite3_stmt* statement = command_->statement_.get();
    if (!statement)
        return false; // a text of blanks or comments prepares to no statement at all
    switch (sqlite3_step(statement)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        // Raise never returns, so no value is needed after the switch.
        command_->connection_.Raise();
    }
}

int DbReader::GetInt(int index)
{
    CheckOpen(index);
    return sqlite3_column_int(command_->statement_.get(), index);
}

std::string DbReader::GetText(int index)
{
    CheckOpen(index);
    sqlite3_stmt* statement = command_->statement_.get();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
    // Asked for after the text, so the byte count is that of the UTF-8 form just produced.
    const int length = sqlite3_column_bytes(statement, index);
    if (!text || length <= 0)
        return {};
    return std::string(text, static_cast<std::size_t>(length));
}

std::vector<std::uint8_t> DbReader::GetBlob(int index)
{
    CheckOpen(index);
    sqlite3_stmt* statement = command_->statement_.get();
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
    const int length = sqlite3_column_bytes(statement, index);
    // A NULL column and a zero-length blob both read as an empty vector.
    if (!bytes || length <= 0)
        return {};
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

void DbReader::Close()
{
    if (!command_)
        return;
    if (--command_->readers_ == 0)
        sqlite3_reset(command_->statement_.get()); // its result repeats the last step's error, already raised
    command_ = nullptr;
}

void DbReader::CheckOpen(int index) const
{
    if (!command_)
        throw database_error("reader is closed");
    // Checked against the column count fixed at prepare, whatever the current row holds.
    if (index < 0 || index >= command_->columns_)
        throw database_error("index out of range");
}

} // namespace sqlite3x
