// Helper of bench/compare.sh for the parts a script cannot do through orvanta itself:
//   bench_vault init            sets the master key read from standard input on a new vault (as Keysmith does)
//   bench_vault hold READY      holds the session block like the tray agent, writes READY, runs until killed
//   bench_vault files N ORVA XML [CSV]  writes N sites as an Orvanta backup file, as a KeePass XML file and (when
//                                       named) as a KeePassXC CSV file
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "bench/BenchData.h"
#include "core/MasterKeyStore.h"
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
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "init" && argc == 2) {
        std::string key;
        std::getline(std::cin, key);
        MasterKeyStore store;
        store.Open();
        return store.CreateMasterKey(platform::FromAnsi(key)) ? 0 : 2;
    }
    if (command == "hold" && argc == 3) {
        const auto block = SessionKeyMapping::Create();
        if (!block)
            return 2;
        std::signal(SIGTERM, Stop);
        std::signal(SIGINT, Stop);
        std::ofstream(argv[2]) << "ready\n";
        while (!stop)
            pause();
        return 0;
    }
    if (command == "files" && (argc == 5 || argc == 6)) {
        bench::MakeBackup(argv[3], std::atoi(argv[2]));
        bench::MakeXml(argv[4], std::atoi(argv[2]));
        if (argc == 6)
            bench::MakeKeePassCsv(argv[5], std::atoi(argv[2]));
        return 0;
    }
    std::cerr << "usage: bench_vault init | hold READY | files N ORVA XML [CSV]\n";
    return 1;
}
