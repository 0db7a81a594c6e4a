// A stand-in tool for process tests. It appends one line to $ORVANTA_TEST_LOG (when set) naming itself and its
// arguments, then ends as the first matching rule says:
//   argument "--exit N", or $ORVANTA_TEST_EXIT_<name> (e.g. ORVANTA_TEST_EXIT_Unlocker=2) -> exit code N
//   argument "--signal"                                                -> killed by SIGKILL
//   argument "--sleep S"                                               -> sleeps S seconds first
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string self = argv[0];
    if (const char* delay = std::getenv("ORVANTA_TEST_SLEEP"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
    if (const char* log = std::getenv("ORVANTA_TEST_LOG")) {
        std::ofstream out(log, std::ios::app);
        out << self.substr(self.rfind('/') + 1);
        for (int i = 1; i < argc; ++i)
            out << ' ' << argv[i];
        out << '\n';
    }
    int code = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--exit" && i + 1 < argc)
            code = std::atoi(argv[++i]);
        else if (arg == "--sleep" && i + 1 < argc)
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(std::atof(argv[++i]) * 1000)));
        else if (arg == "--signal")
            raise(SIGKILL);
    }
    const std::string name = self.substr(self.rfind('/') + 1);
    if (const char* value = std::getenv(("ORVANTA_TEST_EXIT_" + name).c_str()))
        code = std::atoi(value);
    return code;
}
