#pragma once
// Registry values with exactly the bytes a test gives, well-formed or not.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Registry.h"

namespace testing_support {

inline platform::RegValue Raw(std::uint32_t type, std::vector<std::uint8_t> data)
{
    platform::RegValue value;
    value.type = type;
    value.data = std::move(data);
    return value;
}

} // namespace testing_support
