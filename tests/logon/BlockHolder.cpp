// The agent's side of the session block, for tests across processes:
//   block_holder hold <ready file>  creates the block, then writes the ready file and runs until killed
//   block_holder check              exit code 0 when someone is logged on, 1 otherwise
//   block_holder publish            publishes a test session key: exit code 0 when a running creator took it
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
    if (argc == 2 && std::strcmp(argv[1], "publish") == 0) {
        std::uint8_t key[16];
        for (int i = 0; i < 16; ++i)
            key[i] = static_cast<std::uint8_t>(0x5A ^ i);
        return SessionKeyMapping::Publish(key) ? 0 : 1;
    }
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
