// The real "orvanta" program run as a child process against a real vault in a temporary HOME, with the block
// holder (the tray agent's side of the session block) running as another process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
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
#include "tests/helpers/TempHome.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

const std::string kProgram = std::string(ORVANTA_BIN_DIR) + "/orvanta";
// The stored digest covers only the first half of an 8-character key; the near miss shares that half.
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
        EXPECT_TRUE(store.CreateMasterKey(masterKey));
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
    const std::string otherList = vault.File("other.csv"); // another program's list, not a backup
    testing_support::WriteFile(otherList, "url,username,password\nhttps://a.example/,ann,secret\n");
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
            {"import a file that is not a backup",
             {"import", otherList},
             "",
             1,
             "",
             otherList + " is not a backup file"},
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

} // namespace
