// What a logon costs with the default key derivation costs, measured through the master key store:
//   keyscheme_bench [REPETITIONS]  medians (wall and processor time) of: a logon of the key row (derivation and
//                                  unwrap; no session block is held, so nothing is published), a wrong key, and the
//                                  first logon of a vault of the digest scheme (check, derivation, move)
//   keyscheme_bench once           one logon of a vault made beforehand, for /usr/bin/time's peak memory
//   keyscheme_bench none           the same program without the logon: the baseline of that figure
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchTiming.h"
#include "core/DbCommand.h"
#include "core/KeyCipher.h"
#include "core/MasterKeyStore.h"

namespace {

namespace fs = std::filesystem;

const std::u16string kKey = u"Key-adv2-123 and some more words";

struct Cost {
    double wall = 0, cpu = 0;
};

Cost Measure(const std::function<void()>& work)
{
    const std::clock_t start = std::clock();
    Cost cost;
    cost.wall = bench::Seconds(work);
    cost.cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    return cost;
}

void PlantDigestVault(MasterKeyStore& store)
{
    std::uint8_t sessionKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::uint8_t digest[KeyCipher::kDigestLength], wrapped[16];
    std::size_t digestLength = 0, wrappedLength = 0;
    if (!KeyCipher::DigestMasterKey(kKey, digest, digestLength) ||
        !KeyCipher::WrapSessionKey(kKey, sessionKey, 16, wrapped, 16, wrappedLength))
        std::exit(2);
    sqlite3x::DbCommand insert(store.Connection(), u"insert into MK_TB values(0,?,?);");
    insert.BindBlob(1, digest, digestLength);
    insert.BindBlob(2, wrapped, wrappedLength);
    insert.Execute();
}

void Report(const char* what, const std::vector<Cost>& costs)
{
    std::vector<double> wall, cpu;
    for (const Cost& cost : costs) {
        wall.push_back(cost.wall);
        cpu.push_back(cost.cpu);
    }
    std::printf("%-34s wall %.3f s  processor %.3f s\n", what, bench::Median(wall), bench::Median(cpu));
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "5";
    const fs::path root = fs::temp_directory_path() / ("orvanta-keyscheme-" + std::to_string(getpid()));
    const auto c = KeyDerivation::kDefaultCosts;
    if (mode == "once" || mode == "none") {
        // Making the key derives as much as the logon: the peak of either is the peak of a logon.
        bench::NewUser(root, "once");
        MasterKeyStore store;
        store.Open();
        if (mode == "once" &&
            (!store.CreateMasterKey(kKey) || store.TryUnlock(kKey) == MasterKeyStore::UnlockResult::WrongKey))
            return 2;
        store.Close();
        fs::remove_all(root);
        return 0;
    }
    const int repetitions = std::max(1, std::atoi(mode.c_str()));
    std::printf("Argon2id t=%u m=%u KiB p=%u, AES-256 key wrap\n", c.passes, c.memoryKiB, c.lanes);
    std::vector<Cost> logon, wrong, upgrade;
    for (int i = 0; i < repetitions; ++i) {
        bench::NewUser(root, "key-row-" + std::to_string(i));
        MasterKeyStore store;
        store.Open();
        if (!store.CreateMasterKey(kKey))
            return 2;
        logon.push_back(Measure([&] {
            if (store.TryUnlock(kKey) == MasterKeyStore::UnlockResult::WrongKey)
                std::exit(2);
        }));
        wrong.push_back(Measure([&] {
            if (store.TryUnlock(u"Key-adv2-XYZ and some more words") != MasterKeyStore::UnlockResult::WrongKey)
                std::exit(2);
        }));
        store.Close();

        bench::NewUser(root, "digest-" + std::to_string(i));
        MasterKeyStore older;
        older.Open();
        PlantDigestVault(older);
        upgrade.push_back(Measure([&] {
            if (older.TryUnlock(kKey) == MasterKeyStore::UnlockResult::WrongKey)
                std::exit(2);
        }));
    }
    Report("logon (derivation and unwrap)", logon);
    Report("wrong key", wrong);
    Report("first logon of a digest vault", upgrade);
    fs::remove_all(root);
    return 0;
}
