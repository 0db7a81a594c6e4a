// Times the editor from its start to a filled tree on real vaults of 1,000 and 5,000 sites, offscreen: the
// logon check, opening and loading the site table (shortcut files included), reading every site's credentials,
// building the tree and showing the window once. Prints the medians and time(5,000)/time(1,000). Run by
// bench/editor.sh, never by ctest.
//
//   editor_bench [REPETITIONS]        (default 5)
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/BenchData.h"
#include "bench/BenchTiming.h"
#include "core/MasterKeyStore.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "editor/CLedgerApp.h"
#include "editor/CLedgerDlg.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "ui/VividTree.h"

namespace {

using bench::Median;
using bench::NewUser;
using bench::Seconds;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const int kCounts[] = {1000, 5000};
constexpr const char16_t* kMasterKey = u"bench master key";

// A vault with a master key and `count` sites stored as an import stores them (shortcut files written).
void MakeVault(int count)
{
    MasterKeyStore store;
    store.Open();
    if (!store.CreateMasterKey(kMasterKey) || !store.Unlock(kMasterKey))
        std::abort();
    store.Close();
    SiteTable table;
    table.Open();
    table.Load(*platform::FavoritesFolder() + platform::kPathSeparator);
    table.BeginBatch();
    for (int i = 0; i < count; ++i) {
        const std::u16string n = platform::FromAnsi(bench::SiteNumber(i));
        const FieldList list = {u"text", u"username", u"user" + n, u"password", u"password", u"pw" + n + u"secret"};
        if (!table.InsertEntry(u"site" + n, u"https://site" + n + u".example/login", u"1", list))
            std::abort();
    }
    table.CommitBatch();
    table.Close();
}

// One start of the editor: from the application object to the shown window with its tree filled.
double TimeStart(int expected)
{
    double seconds = -1;
    const auto start = Clock::now();
    QTimer::singleShot(0, [&seconds, start, expected] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<CLedgerDlg*>(widget);
            if (!dlg || !dlg->isVisible())
                continue;
            dlg->repaint(); // the first drawing of the window and its tree counts too
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (dlg->RootItem()->childCount() != expected) {
                std::fprintf(stderr, "the tree lists %d sites, not %d\n", dlg->RootItem()->childCount(), expected);
                std::abort();
            }
            dlg->EndDialog(ui::IDCANCEL);
        }
    });
    CLedgerApp app;
    app.InitInstance();
    if (seconds < 0)
        std::abort();
    return seconds;
}

// Where a start's time goes: the same steps one by one, outside the window.
void Breakdown(int count)
{
    SiteTable table;
    const double load = Seconds([&table] {
        table.Open();
        table.Load(*platform::FavoritesFolder() + platform::kPathSeparator);
    });
    const double read = Seconds([&table] {
        table.BeginReading();
        for (int i = 0; i < static_cast<int>(table.Count()); ++i) {
            std::u16string name, user, password;
            if (!table.GetCredentials(i, name, user, password))
                std::abort();
        }
        table.EndReading();
    });
    const double tree = Seconds([count] {
        ui::VividTree view;
        view.resize(200, 400);
        ui::HTREEITEM root = view.InsertItem(u"Orvanta", nullptr, ui::CTreeCtrl::InsertAt::Last, true);
        for (int i = 0; i < count; ++i)
            view.InsertItem(u"site" + platform::FromAnsi(bench::SiteNumber(i)), root, ui::CTreeCtrl::InsertAt::First);
        view.Expand(root);
        view.show();
        view.repaint();
    });
    std::printf("|   %d: open and load %.3f, credentials %.3f, tree %.3f |\n", count, load, read, tree);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path root = fs::temp_directory_path() / ("orvanta-editor-bench-" + std::to_string(::getpid()));

    std::vector<double> medians;
    std::printf("Editor start to a filled tree, offscreen, median of %d starts (seconds)\n\n", repetitions);
    std::printf("| sites | first start | median | fastest |\n|---:|---:|---:|---:|\n");
    for (const int count : kCounts) {
        NewUser(root, "vault" + std::to_string(count));
        const auto block = SessionKeyMapping::Create();
        MakeVault(count);
        std::vector<double> times;
        for (int r = 0; r < repetitions; ++r)
            times.push_back(TimeStart(count));
        medians.push_back(Median(times));
        std::printf("| %d | %.3f | %.3f | %.3f |\n", count, times.front(), medians.back(),
                    *std::min_element(times.begin(), times.end()));
        if (std::getenv("EDITOR_BENCH_BREAKDOWN"))
            Breakdown(count);
        std::fflush(stdout);
    }
    std::printf("\ntime(5000) / time(1000): %.2f\n", medians[1] / medians[0]);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
