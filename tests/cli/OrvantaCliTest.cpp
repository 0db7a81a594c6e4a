// The real "orvanta" program run as a child process against a real vault in a temporary HOME, with the block
// holder (the tray agent's side of the session block) running as another process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/MasterKeyStore.h"
#include "core/SiteTable.h"
#include "core/VaultBackup.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "tests/helpers/QuickKeyCosts.h"
#include "tests/helpers/RawVault.h"
#include "tests/helpers/TempHome.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

const std::string kProgram = std::string(ORVANTA_BIN_DIR) + "/orvanta";
// The near miss shares the first half of the key, all that the digest scheme's digest covered.
const std::u16string kMasterKey = u"abcdefgh";

struct Outcome {
    int code = -1;
    std::string out, err;
};

pid_t Spawn(const std::vector<std::string>& args, int in, int out, int err)
{
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (const auto& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Runs the program with `args`, `input` on its standard input (a pipe, never a terminal).
Outcome Orvanta(const std::vector<std::string>& args, const std::string& input = "")
{
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    std::vector<std::string> argv = {kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Spawn(argv, in[0], out[1], err[1]);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty()) {
        EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    }
    close(in[1]);
    Outcome run;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A user's vault with a master key; the agent's block holder runs while Start()ed.
class CliVault {
public:
    explicit CliVault(const std::u16string& masterKey)
    {
        MasterKeyStore store;
        store.Open();
        EXPECT_TRUE(store.CreateMasterKey(masterKey, testing_support::kQuickKeyCosts));
        store.Close();
    }
    ~CliVault() { Stop(); }

    void Start()
    {
        const std::string ready = home_.Root() + "/holder-ready";
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        holder_ = Spawn({BLOCK_HOLDER, "hold", ready}, null, null, 2);
        close(null);
        // The holder writes its ready file once it holds the block.
        for (int i = 0; i < 1000 && !fs::exists(ready); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(ready));
    }
    void Stop()
    {
        if (holder_ <= 0)
            return;
        kill(holder_, SIGTERM);
        waitpid(holder_, nullptr, 0);
        holder_ = -1;
    }
    std::string File(const std::string& name) const { return home_.Root() + "/" + name; }
    std::string VaultFile() const { return home_.VaultFile(); }

private:
    testing_support::TempHome home_;
    pid_t holder_ = -1;
};

struct Step {
    Step(const char* what_, std::vector<std::string> args_, std::string input_, int code_, std::string out_,
         std::string err_ = "", bool exact_ = false)
        : what(what_), args(std::move(args_)), input(std::move(input_)), code(code_), out(std::move(out_)),
          err(std::move(err_)), exact(exact_)
    {
    }
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int code;
    std::string out; // standard output contains this (exactly this when `exact`)
    std::string err; // standard error contains this
    bool exact;
};

void RunSteps(const std::vector<Step>& steps, const std::vector<std::string>& secrets = {})
{
    for (const auto& step : steps) {
        const Outcome run = Orvanta(step.args, step.input);
        EXPECT_EQ(run.code, step.code) << step.what << "\nstdout: " << run.out << "\nstderr: " << run.err;
        if (step.exact)
            EXPECT_EQ(run.out, step.out) << step.what;
        else
            EXPECT_NE(run.out.find(step.out), std::string::npos) << step.what << "\nstdout: " << run.out;
        EXPECT_NE(run.err.find(step.err), std::string::npos) << step.what << "\nstderr: " << run.err;
        const bool asked = std::find(step.args.begin(), step.args.end(), "--show-password") != step.args.end();
        for (const auto& secret : secrets) {
            if (!asked) {
                EXPECT_EQ((run.out + run.err).find(secret), std::string::npos) << step.what << " shows a secret";
            }
        }
        if (step.code != 0) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << step.what << ": one line";
        }
    }
}

TEST(OrvantaCliTest, CommandsAgainstARealVault)
{
    CliVault vault(kMasterKey);
    const std::string backup = vault.File("sites.orva");
    RunSteps({
        {"status before the agent", {"status"}, "", 0, "master key: set\ntray agent: not running\nlogged on: no\n"},
        {"logon needs the agent", {"logon", "--password-stdin"}, "abcdefgh\n", 1, "", "tray agent is not running"},
        {"ls -l needs the agent", {"ls", "-l"}, "", 1, "", "tray agent is not running"},
    });
    vault.Start();
    RunSteps(
        {
            {"show needs logon", {"show", "bank"}, "", 1, "", "not logged on"},
            {"wrong key", {"logon", "--password-stdin"}, "wrongkey\n", 1, "", "Master key is error"},
            {"near-miss key", {"logon", "--password-stdin"}, "abcdwxyz\n", 1, "", "Master key is error"},
            {"no terminal without --password-stdin", {"logon"}, "abcdefgh\n", 1, "", "--password-stdin"},
            {"logon", {"logon", "--password-stdin"}, "abcdefgh\n", 0, "Logged on.\n", ""},
            {"status logged on", {"status"}, "", 0, "tray agent: running\nlogged on: yes\nsites: 0\n"},
            {"add",
             {"add", "bank", "https://bank.example/login", "--user", "alice", "--password-stdin"},
             "s3cret pw\n",
             0,
             "Added bank.\n"},
            {"add an existing name",
             {"add", "bank", "https://b/", "--user", "x", "--password-stdin"},
             "other\n",
             1,
             "",
             "exists already"},
            {"add another",
             {"add", "Zed", "https://z.example/", "--user", "zed, jr", "--password-stdin"},
             "zz9\n",
             0,
             ""},
            {"ls in table order", {"ls"}, "", 0, "Zed\nbank\n", "", true},
            {"ls -l",
             {"ls", "-l"},
             "",
             0,
             "Zed\thttps://z.example/\tzed, jr\nbank\thttps://bank.example/login\talice\n",
             "",
             true},
            {"show masks the password",
             {"show", "bank"},
             "",
             0,
             "name: bank\nurl: https://bank.example/login\nuser: alice\npassword: ********\n",
             "",
             true},
            {"show --show-password", {"show", "bank", "--show-password"}, "", 0, "password: s3cret pw\n"},
            {"show an unknown site", {"show", "nobody"}, "", 1, "", "no site named 'nobody'"},
            {"export", {"export", backup}, "", 0, "", "exported 2 sites to " + backup},
            {"import the same file adds nothing",
             {"import", backup},
             "",
             0,
             "",
             "imported 0 sites from " + backup + ", skipped 2"},
            {"import an unreadable file", {"import", vault.File("missing.orva")}, "", 1, "", "cannot read"},
            {"export into a missing folder", {"export", vault.File("no/such.orva")}, "", 1, "", "cannot write"},
            {"rm", {"rm", "Zed"}, "", 0, "Removed Zed.\n"},
            {"rm an unknown site", {"rm", "Zed"}, "", 1, "", "no site named 'Zed'"},
            {"unknown command", {"frobnicate"}, "", 1, "", "unknown command 'frobnicate'"},
            {"missing argument", {"show"}, "", 1, "", "NAME is required"},
            {"logoff", {"logoff"}, "", 0, "Logged off.\n"},
            {"show after logoff", {"show", "bank"}, "", 1, "", "not logged on"},
            {"names need no logon", {"ls"}, "", 0, "bank\n", "", true},
        },
        {"s3cret", "zz9", "abcdefgh"});
}

TEST(OrvantaCliTest, ExportImportRoundTripIntoAnotherVault)
{
    std::string exported, listing, shown;
    {
        CliVault a(kMasterKey);
        a.Start();
        ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
        for (const char* name : {"one", "Two", "three \xc3\xbc"})
            ASSERT_EQ(Orvanta({"add", name, std::string("https://") + name + "/", "--user", std::string("u-") + name,
                               "--password-stdin"},
                              std::string("pw \"") + name + "\",x\n")
                          .code,
                      0);
        ASSERT_EQ(Orvanta({"export", a.File("a.orva")}).code, 0);
        exported = ReadFile(a.File("a.orva"));
        listing = Orvanta({"ls", "-l"}).out;
        shown = Orvanta({"show", "Two", "--show-password"}).out;

        // The options page calls the same core export: the same vault gives the same bytes.
        SiteTable table;
        const auto result = VaultBackup::Export(table, platform::FromNative(a.File("page.orva")),
                                                *platform::FavoritesFolder() + platform::kPathSeparator);
        ASSERT_TRUE(result.Succeeded());
        EXPECT_EQ(ReadFile(a.File("page.orva")), exported);
    }
    CliVault b(u"another master key");
    b.Start();
    ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "another master key\n").code, 0);
    testing_support::WriteFile(b.File("a.orva"), exported);
    const Outcome imported = Orvanta({"import", b.File("a.orva")});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.err.find("imported 3 sites"), std::string::npos) << imported.err;
    EXPECT_EQ(Orvanta({"ls", "-l"}).out, listing);
    EXPECT_EQ(Orvanta({"show", "Two", "--show-password"}).out, shown);
    EXPECT_NE(shown.find("password: pw \"Two\",x\n"), std::string::npos) << shown;
}

// A vault of the digest scheme is moved to the key row by its first logon. Killed (SIGKILL) just before each of
// the logon's calls that write, sync, unlink or close a file in turn, the vault is left whole, holding either its
// digest rows exactly as they were or the key row, and the key logs on afterwards: never a vault that no key opens.
// Each logon derives with the default costs, so the calls are taken in ranges, one test case each, the last one running
// to the end.
constexpr int kLastCall = 200;

class FirstLogonKilled : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FirstLogonKilled, LeavesAVaultTheKeyOpens)
{
    using testing_support::Bytes;
    const std::u16string key = u"Key-adv2-123";
    const Bytes sessionKey = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    const std::vector<std::string> login = {"text", "user", "alice", "password", "pass", "s3cret"};
    CliVault vault(key);
    const std::string file = vault.VaultFile();
    vault.Start();

    std::vector<testing_support::Row> planted;
    int keptDigestRows = 0, moved = 0;
    bool finished = false;
    const auto [first, last] = GetParam();
    for (int n = first; n <= last && !finished; ++n) {
        SCOPED_TRACE("killed at file-changing call " + std::to_string(n));
        {
            testing_support::RawVault raw(file);
            raw.Exec("drop table if exists Ledger;");
            raw.Exec("Delete from MK_TB;");
            raw.Insert(0, testing_support::MasterKeyDigest(key), testing_support::Cipher(true, key, sessionKey));
            raw.Insert(1, testing_support::Sha256(sessionKey), {});
            raw.Exec("Update MK_TB set SK=NULL where NUM=1;");
            raw.Exec("create table Ledger(SSO_NAME,SSO_URL,SSO_AUTOSEND,SSO_VALUE);");
            raw.InsertSite("bank", testing_support::SiteValue(sessionKey, login));
            planted = raw.Rows();
        }
        ASSERT_EQ(Orvanta({"logoff"}).code, 0);

        const std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
        setenv("LD_PRELOAD", KILL_AT_WRITE, 1);
        setenv("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str(), 1); // the preload comes first
        setenv("ORVANTA_KILL_AT_WRITE", std::to_string(n).c_str(), 1);
        const Outcome run = Orvanta({"logon", "--password-stdin"}, "Key-adv2-123\n");
        unsetenv("LD_PRELOAD");
        unsetenv("ORVANTA_KILL_AT_WRITE");
        asan.empty() ? unsetenv("ASAN_OPTIONS") : setenv("ASAN_OPTIONS", asan.c_str(), 1);
        finished = run.code == 0;
        if (!finished) {
            ASSERT_EQ(run.code, -1) << "ended by the kill, not by a failure of its own: " << run.err;
        }

        testing_support::RawVault raw(file); // the first reader rolls a left-over journal back
        ASSERT_EQ(raw.IntegrityCheck(), "ok");
        const auto rows = raw.Rows();
        EXPECT_EQ(raw.SiteValues(), std::vector<std::string>{testing_support::SiteValue(sessionKey, login)});
        if (rows == planted) {
            ++keptDigestRows; // the digest rows log on as before: the next round's run shows it
            continue;
        }
        ++moved;
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], (testing_support::Row{0, {}, std::nullopt}));
        EXPECT_EQ(rows[1].num, 2);
        if (!finished) {
            ASSERT_EQ(Orvanta({"logoff"}).code, 0);
            EXPECT_EQ(Orvanta({"logon", "--password-stdin"}, "Key-adv2-123\n").code, 0);
        }
    }
    if (first == 1) {
        EXPECT_GT(keptDigestRows, 0) << "kills before the commit";
    }
    if (last == kLastCall) {
        EXPECT_TRUE(finished);
        EXPECT_GT(moved, 1) << "kills after the commit, and the run that finished";
        ASSERT_EQ(Orvanta({"logoff"}).code, 0);
        EXPECT_EQ(Orvanta({"logon", "--password-stdin"}, "Key-adv2-XYZ\n").code, 1) << "the whole key counts now";
    }
    std::cout << "[          ] calls " << first << " to " << last << ": " << keptDigestRows
              << " kills kept the digest rows, " << moved << " runs ended with the key row"
              << (finished ? ", the last one finished" : "") << "\n";
}

INSTANTIATE_TEST_SUITE_P(Calls, FirstLogonKilled,
                         testing::Values(std::make_pair(1, 8), std::make_pair(9, 16), std::make_pair(17, kLastCall)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& param) {
                             return "From" + std::to_string(param.param.first);
                         });

} // namespace
