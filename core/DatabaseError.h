#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace sqlite3x {

// The one error of the database layer: a fixed message of the layer or the engine's own (UTF-8).
// An error about the file itself may carry a second line for the user: the file and what is in the way.
class database_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    database_error(const std::string& message, std::string detail)
        : std::runtime_error(message), detail_(std::move(detail))
    {
    }
    const std::string& detail() const { return detail_; } // empty when there is nothing to add

private:
    std::string detail_;
};

} // namespace sqlite3x
