// A stand-in tool for process tests. It appends one line to $ORVANTA_TEST_LOG (when set) naming itself and its
// arguments, then ends as the first matching rule says:
//   argument "--exit N", or $ORVANTA_TEST_EXIT_<name> (e.g. ORVANTA_TEST_EXIT_Unlocker=2) -> exit code N
//   argument "--signal"                                                -> killed by SIGKILL
//   argument "--sleep S"                                               -> sleeps S seconds first
// With $ORVANTA_TEST_HOLD set it stays, after logging, until that file exists; when it gives up waiting (after
// a minute) it logs "<name> gave up", else "<name> released".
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
    const std::string name = self.substr(self.rfind('/') + 1);
    const char* log = std::getenv("ORVANTA_TEST_LOG");
    if (log) {
        std::ofstream out(log, std::ios::app);
        out << name;
        for (int i = 1; i < argc; ++i)
            out << ' ' << argv[i];
        out << '\n';
    }
    if (const char* hold = std::getenv("ORVANTA_TEST_HOLD")) {
        int polls = 6000;
        while (::access(hold, F_OK) != 0 && --polls > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (log)
            std::ofstream(log, std::ios::app) << name << (polls == 0 ? " gave up\n" : " released\n");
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
    if (const char* value = std::getenv(("ORVANTA_TEST_EXIT_" + name).c_str()))
        code = std::atoi(value);
    return code;
}
