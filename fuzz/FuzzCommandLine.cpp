// The setup tool's command-line split. Any line splits into at most 25 arguments without quotes; joining them
// and splitting again gives them back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "keysetup/CommandLine.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string line = platform::FromAnsi(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto arguments = keysmith::SplitCommandLine(line);
    if (arguments.size() > keysmith::kMaxArguments)
        std::abort();
    for (const auto& argument : arguments)
        if (argument.find(u'"') != std::u16string::npos)
            std::abort();
    if (keysmith::SplitCommandLine(keysmith::JoinCommandLine(arguments)) != arguments)
        std::abort();
    return 0;
}
