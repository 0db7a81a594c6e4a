// Times the vault's backup import and export (the core code the options page and the command-line tool call)
// on real vaults of 1,000 and 5,000 sites, shortcut files included, and side by side the same work with
// keepassxc-cli: "import" of a KeePass XML file into a new database and "export --format csv". Prints the
// medians, the ratios ours/theirs and time(5,000)/time(1,000). Run by bench/backup.sh, never by ctest.
//
//   backup_bench [REPETITIONS]        (default 5; needs keepassxc-cli on the PATH)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchData.h"
#include "bench/BenchTiming.h"
#include "core/KeyCipher.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "core/VaultBackup.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace {

using bench::Median;
using bench::NewUser;
using bench::Seconds;

namespace fs = std::filesystem;

// The two site counts, smaller first: the scaling table below puts kCounts[0] in slot 0 and every
// other count in slot 1, so each ratio it prints is time at 5,000 over time at 1,000.
const int kCounts[] = {1000, 5000};

// Any nonzero status from the shell ends the whole benchmark with exit code 1, so a failed
// external import or export never yields a time that measured nothing.
void Shell(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// One line of the results table: the median seconds for one operation at one site count, ours and
// the external tool's.
struct Row {
    std::string operation;
    int count;
    double ours, theirs;
};

} // namespace

int main(int argc, char** argv)
{
    // A missing argument gives 5; an unparsable or nonpositive one (atoi gives 0 for text) is
    // raised to 1, so Median never gets an empty vector.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (std::system("command -v keepassxc-cli >/dev/null") != 0) {
        std::fprintf(stderr, "keepassxc-cli is missing (Debian package keepassxc)\n");
        return 1;
    }
    // mkdtemp replaces the six X's in place, so the pattern must be a writable array; on success
    // it names the new folder that root then holds.
    char pattern[] = "/tmp/orvanta-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path root = pattern;
    std::vector<Row> rows;
    int user = 0;
    for (const int count : kCounts) {
        const fs::path backup = root / ("sites-" + std::to_string(count) + ".orva");
        const fs::path xml = root / ("sites-" + std::to_string(count) + ".xml");
        // Both input files are written once per count and reused by every repetition of that
        // count.
        bench::MakeBackup(backup.string(), count);
        bench::MakeXml(xml.string(), count);
        std::vector<double> ourImport, ourExport, theirImport, theirExport;
        for (int r = 0; r < repetitions; ++r) {
            // The counter runs across both counts, so no two repetitions share a user folder.
            NewUser(root, "user" + std::to_string(user++));
            // The timed work below runs only after Create, NewSessionKey and Publish all succeed;
            // block lives until the end of this repetition.
            const auto block = SessionKeyMapping::Create();
            std::uint8_t key[16];
            if (!block || !KeyCipher::NewSessionKey(key) || !SessionKeyMapping::Publish(key))
                return 1;
            const std::u16string favorites = *platform::FavoritesFolder();
            const std::u16string exported = platform::FromNative((root / "out.orva").string());
            ourImport.push_back(Seconds([&] {
                SiteTable table;
                const auto result = VaultBackup::Import(table, platform::FromNative(backup.string()), favorites);
                if (!result.Succeeded() || result.written != static_cast<std::size_t>(count))
                    std::abort();
            }));
            // Runs after the import in the same user and must also report exactly count sites
            // written; either mismatch aborts.
            ourExport.push_back(Seconds([&] {
                SiteTable table;
                const auto result = VaultBackup::Export(table, exported, favorites);
                if (!result.Succeeded() || result.written != static_cast<std::size_t>(count))
                    std::abort();
            }));

            const std::string db = (root / "theirs.kdbx").string();
            // The database file is deleted before each external import, so every run creates a new
            // database rather than meeting an existing file.
            fs::remove(db);
            theirImport.push_back(Seconds([&] {
                // Two password lines go to standard input, one for the new database's password and
                // one for its repetition; the export below gets a single line to open it.
                Shell("printf 'pw\\npw\\n' | keepassxc-cli import -q -p '" + xml.string() + "' '" + db + "'");
            }));
            theirExport.push_back(
                Seconds([&] { Shell("printf 'pw\\n' | keepassxc-cli export -q -f csv '" + db + "' >/dev/null"); }));
        }
        rows.push_back({"import", count, Median(ourImport), Median(theirImport)});
        rows.push_back({"export", count, Median(ourExport), Median(theirExport)});
    }
    fs::remove_all(root);

    std::printf("Backup import and export, median of %d runs (seconds)\n\n", repetitions);
    std::printf("| operation | sites | orvanta core | keepassxc-cli | ratio |\n|---|---:|---:|---:|---:|\n");
    for (const auto& row : rows)
        std::printf("| %s | %d | %.3f | %.3f | %.2f |\n", row.operation.c_str(), row.count, row.ours, row.theirs,
                    row.ours / row.theirs);
    std::printf("\n| operation | ours t(5000)/t(1000) | keepassxc-cli t(5000)/t(1000) |\n|---|---:|---:|\n");
    for (const char* operation : {"import", "export"}) {
        double ours[2] = {}, theirs[2] = {};
        for (const auto& row : rows)
            if (row.operation == operation) {
                const int i = row.count == kCounts[0] ? 0 : 1;
                ours[i] = row.ours;
                theirs[i] = row.theirs;
            }
        // 0.50 s at 5,000 sites and 0.10 s at 1,000 prints 5.00, the figure of linear scaling with
        // five times the sites.
        std::printf("| %s | %.2f | %.2f |\n", operation, ours[1] / ours[0], theirs[1] / theirs[0]);
    }
    return 0;
}
