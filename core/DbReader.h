#pragma once
// A cursor over the rows of one command. Closing the command's last reader resets the statement.
#include <cstdint>
#include <string>
#include <vector>

namespace sqlite3x {

class DbCommand;

class DbReader {
public:
    explicit DbReader(DbCommand& command);
    ~DbReader();
    DbReader(DbReader&& other) noexcept;
    DbReader& operator=(DbReader&& other) noexcept;
    DbReader(const DbReader&) = delete;
    DbReader& operator=(const DbReader&) = delete;

    bool Next();
    int GetInt(int index);
    std::string GetText(int index); // UTF-8 as the engine converts it; NULL reads as empty
    std::vector<std::uint8_t> GetBlob(int index);
    void Close();

private:
    void CheckOpen(int index) const; // "reader is closed" / "index out of range"
    DbCommand* command_;
};

} // namespace sqlite3x
