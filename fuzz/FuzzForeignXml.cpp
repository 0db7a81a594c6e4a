// Any bytes as a KeePass 2 XML file -> groups and entries -> logins; the logins written as the suite's KeePass XML
// read back as the same logins, less those with a character XML cannot carry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ForeignExport.h"
#include "core/ForeignXml.h"
#include "fuzz/ForeignFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ForeignReading reading = ForeignXml::Read(bytes);
    fuzz_support::CheckReading(reading);
    std::size_t unwritable = 0;
    const ForeignReading again = ForeignXml::Read(ForeignExport::KeePassXml(reading.logins, unwritable));
    if (again.status != ForeignReading::Status::Read || !again.skipped.empty())
        std::abort();
    if (unwritable == 0 && !fuzz_support::SameLogins(again, reading.logins))
        std::abort();
    if (again.logins.size() + unwritable != reading.logins.size())
        std::abort();
    return 0;
}
