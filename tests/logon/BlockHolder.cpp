// The agent's side of the session block, for tests across processes:
//   block_holder hold <ready file>  creates the block, then writes the ready file and runs until killed
//   block_holder check              exit code 0 when someone is logged on, 1 otherwise
#include <csignal>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include "core/SessionKeyMapping.h"

namespace {
volatile std::sig_atomic_t stop = 0;
void Stop(int)
{
    stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "check") == 0)
        return SessionKeyMapping::IsLoggedOn() ? 0 : 1;
    if (argc != 3 || std::strcmp(argv[1], "hold") != 0)
        return 2;
    const auto block = SessionKeyMapping::Create();
    if (!block)
        return 2;
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    std::ofstream(argv[2]) << "ready\n";
    while (!stop)
        pause();
    return 0; // the block goes with its handle
}
