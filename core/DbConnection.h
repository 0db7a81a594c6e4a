#pragma once
// One open vault database. Statements are UTF-8 (string_view) or UTF-16 (u16string_view).
#include <memory>
#include <string>
#include <string_view>

#include "core/DatabaseError.h"

struct sqlite3;

namespace sqlite3x {

class DbConnection {
public:
    // Every program of the suite opens the same file. A statement that meets another program's lock waits this
    // long for it to go before it fails with "database is locked"; nothing about the file changes.
    static constexpr int kBusyTimeoutMs = 3000;

    DbConnection();
    ~DbConnection(); // closes, ignoring any failure
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens or creates the file through the UTF-16 entry point, with the busy wait above. Raises "unable to open
    // database".
    void Open(const std::u16string& path);
    // Raises the engine's message, staying open, when the engine refuses (a statement still alive).
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    void Execute(std::string_view sql);
    void Execute(std::u16string_view sql);
    int QueryInt(std::string_view sql);
    int QueryInt(std::u16string_view sql);

    sqlite3* Handle() const { return db_.get(); }
    // The engine's last message for this connection, as raised.
    [[noreturn]] void Raise() const;

private:
    struct Closer {
        void operator()(sqlite3* db) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

} // namespace sqlite3x
