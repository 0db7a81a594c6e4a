#pragma once
#include <stdexcept>
#include <string>

namespace sqlite3x {

// The one error of the database layer: a fixed message of the layer or the engine's own (UTF-8).
class database_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace sqlite3x
