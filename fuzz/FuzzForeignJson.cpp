// Any bytes as a Bitwarden JSON export -> items -> logins (nesting limited, nothing thrown).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ForeignJson.h"
#include "fuzz/ForeignFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz_support::CheckReading(ForeignJson::Read(bytes));
    return 0;
}
