// Other programs of the suite at work, for the core tests:
//   hold-write FILE  opens the vault file, begins a write transaction, inserts the row 'holder' into table T,
//                    prints "held" and keeps the transaction open until its standard input closes; then it
//                    commits and prints "committed"
//   flip HEX COUNT   publishes the session key HEX (32 hex digits) and clears it again, COUNT times, as logons
//                    and log-offs would; prints "done" (exit 1 when the block cannot be reached)
#include <array>
#include <cstdint>
#include <iostream>
#include <string>

#include "core/DbConnection.h"
#include "core/DbTransaction.h"
#include "core/SessionKeyMapping.h"
#include "platform/Text.h"

namespace {

int HoldWrite(const std::string& file)
{
    sqlite3x::DbConnection db;
    db.Open(platform::FromNative(file));
    sqlite3x::DbTransaction writing(db, true);
    db.Execute(u"insert into T values('holder');");
    std::cout << "held" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    writing.Commit();
    std::cout << "committed" << std::endl;
    return 0;
}

int Flip(const std::string& hex, long count)
{
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size() && 2 * i + 1 < hex.size(); ++i)
        key[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    for (long i = 0; i < count; ++i) {
        if (!SessionKeyMapping::Publish(key.data()) || !SessionKeyMapping::Clear())
            return 1;
    }
    std::cout << "done" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "hold-write" && argc == 3)
        return HoldWrite(argv[2]);
    if (command == "flip" && argc == 4)
        return Flip(argv[2], std::stol(argv[3]));
    std::cerr << "usage: see the top of CoreHelper.cpp\n";
    return 64;
}
