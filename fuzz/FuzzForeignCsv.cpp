// Any bytes as another manager's CSV export -> records -> logins; the logins written as the suite's Chromium CSV
// read back as the same logins.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ForeignCsv.h"
#include "core/ForeignExport.h"
#include "fuzz/ForeignFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ForeignReading reading = ForeignCsv::Read(bytes);
    fuzz_support::CheckReading(reading);
    const ForeignReading again = ForeignCsv::Read(ForeignExport::ChromiumCsv(reading.logins));
    if (again.format != ForeignFormat::ChromiumCsv || !again.skipped.empty() ||
        !fuzz_support::SameLogins(again, reading.logins))
        std::abort();
    return 0;
}
