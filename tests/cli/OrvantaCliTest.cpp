// The real "orvanta" program run as a child process against a real vault in a temporary HOME, with the block
// holder (the tray agent's side of the session block) running as another process.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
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
#include "platform/Registry.h"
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

// Setting an environment variable (or removing it, for nullopt) for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class CliSitesTest : public testing::Test {
protected:
    void SetUp() override
    {
        vault_.Start();
        ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
        const char* sites[][3] = {
            {"Amber Bank", "https://login.amberbank.example/", "amber-user"},
            {"amber", "https://amber.example/", "amber2"},
            {"\xc3\x84mter Portal", "https://portal.example.de/", "beamter"},
            {"Mail", "https://mail.example.org/", "me"},
            {"Mail work", "https://webmail.corp.example/", "me-at-work"},
        };
        for (const auto& site : sites)
            ASSERT_EQ(Orvanta({"add", site[0], site[1], "--user", site[2], "--password-stdin"},
                              std::string(site[2]) + "-pw\n")
                          .code,
                      0);
    }
    CliVault vault_{kMasterKey};
};

TEST_F(CliSitesTest, SitesAreFoundByPartOfTheirNameOrAddress)
{
    RunSteps(
        {
            {"ls all", {"ls"}, "", 0, "Amber Bank\nMail\nMail work\namber\n\xc3\x84mter Portal\n", "", true},
            {"ls by name, case ignored", {"ls", "AMBER"}, "", 0, "Amber Bank\namber\n", "", true},
            {"ls by address", {"ls", "webmail"}, "", 0, "Mail work\n", "", true},
            {"ls non-ASCII in another case", {"ls", "\xc3\xa4mter"}, "", 0, "\xc3\x84mter Portal\n", "", true},
            {"ls -l with a pattern", {"ls", "-l", "bank"}, "", 0,
             "Amber Bank\thttps://login.amberbank.example/\tamber-user\n", "", true},
            {"ls matching nothing", {"ls", "nothing"}, "", 0, "", "", true},
            {"show exact wins", {"show", "amber"}, "", 0, "name: amber\n"},
            {"show one name in another case", {"show", "MAIL"}, "", 0, "name: Mail\n"},
            {"show by part of the name", {"show", "bank"}, "", 0, "name: Amber Bank\n"},
            {"show by address", {"show", "corp.example"}, "", 0, "name: Mail work\n"},
            {"show non-ASCII", {"show", "\xc3\xa4mter"}, "", 0, "user: beamter\n"},
            {"show several", {"show", "example"}, "", 1, "", "'example' matches 5 sites: 'Amber Bank', 'Mail', "},
            {"show none", {"show", "nobody"}, "", 1, "", "no site named 'nobody'"},
        },
        {"-pw"});
    // Several matches are listed in the one error line; nothing is copied.
    const Outcome listed = Orvanta({"clip", "MBER"});
    EXPECT_EQ(listed.code, 1);
    EXPECT_EQ(listed.out, "");
    EXPECT_EQ(listed.err, "orvanta: 'MBER' matches 2 sites: 'Amber Bank', 'amber'; give the full name of one\n");
}

TEST_F(CliSitesTest, GeneratedPasswordsAreStoredAndNotShownUnlessAsked)
{
    RunSteps({
        {"generate refuses a length below the classes", {"generate", "--length", "3"}, "", 1, "", "at least 4"},
        {"generate refuses three without symbols", {"generate", "--length", "2", "--no-symbols"}, "", 1, "",
         "at least 3"},
        {"length and words exclude each other", {"generate", "--length", "9", "--words", "3"}, "", 1, "",
         "excludes"},
        {"words out of range", {"generate", "--words", "0"}, "", 1, "", "1 to 100 words"},
        {"a control character as separator", {"generate", "--separator", "\t"}, "", 1, "", "control"},
        {"check excludes generating", {"generate", "--check", "--length", "9"}, "", 1, "", "excludes"},
        {"check rates a weak password", {"generate", "--check"}, "password\n", 0, "", "weak, as estimated by zxcvbn"},
        {"check rates a random one higher", {"generate", "--check"}, "xK#9vL!2qR@7mZ$4wT&8\n", 0, "", "bits ("},
        {"add --length needs --generate",
         {"add", "x", "https://x/", "--user", "u", "--length", "30"}, "", 1, "", "requires --generate"},
        {"add --generate excludes --password-stdin",
         {"add", "x", "https://x/", "--user", "u", "--generate", "--password-stdin"}, "pw\n", 1, "", "excludes"},
    });
    struct Case {
        std::vector<std::string> args;
        std::size_t length; // of the output's first line
    };
    for (const Case& c : {Case{{"generate"}, 20}, Case{{"generate", "--length", "64", "--no-symbols"}, 64}}) {
        const Outcome run = Orvanta(c.args);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.out.size(), c.length + 1) << run.out;
        EXPECT_NE(run.err.find("bits (strong, of the generator)"), std::string::npos) << run.err;
    }
    const Outcome phrase = Orvanta({"generate", "--words", "5", "--separator", "-"});
    ASSERT_EQ(phrase.code, 0) << phrase.err;
    EXPECT_EQ(std::count(phrase.out.begin(), phrase.out.end(), '-') >= 4, true) << phrase.out;
    EXPECT_NE(phrase.err.find("strength: 64 bits"), std::string::npos) << phrase.err;

    const Outcome quiet = Orvanta({"add", "new", "https://new.example/", "--user", "nu", "--generate"});
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "Added new.\n");
    const Outcome stored = Orvanta({"show", "new", "--show-password"});
    const std::string password = stored.out.substr(stored.out.find("password: ") + 10);
    EXPECT_EQ(password.size(), 21u) << stored.out;
    EXPECT_EQ((quiet.out + quiet.err).find(password.substr(0, 20)), std::string::npos);

    const Outcome shown = Orvanta(
        {"add", "long", "https://long.example/", "--user", "lu", "--generate", "--length", "40", "--show-password"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    const std::string longShown = Orvanta({"show", "long", "--show-password"}).out;
    EXPECT_EQ(longShown.substr(longShown.find("password: ")), shown.out.substr(shown.out.find("password: ")));
    EXPECT_EQ(shown.out.size() - shown.out.find("password: "), 10u + 40u + 1u) << shown.out;
}

// Without a display the copy cannot be made, and the command says why. On Wayland without X it goes through
// wl-copy and wl-paste (stand-ins here that keep the clipboard in a file and log their calls): the text on
// standard input, never on the command line, and cleared only while it is still there.
TEST_F(CliSitesTest, ClipWithoutXSaysWhyOrGoesThroughWlCopy)
{
    const ScopedEnv noQt("QT_QPA_PLATFORM", std::nullopt), noX("DISPLAY", std::nullopt);
    {
        const ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
        RunSteps({{"no display", {"clip", "bank"}, "", 1, "", "no display (neither X nor Wayland)"}});
    }
    const ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-test");
    const std::string tools = vault_.File("tools");
    fs::create_directories(tools);
    {
        const ScopedEnv path("PATH", tools);
        RunSteps({{"no wl-copy", {"clip", "bank"}, "", 1, "", "wl-clipboard"}});
    }
    const std::string board = vault_.File("board"), log = vault_.File("calls");
    testing_support::WriteFile(tools + "/wl-copy",
                               "#!/bin/sh\n"
                               "f='" + board + "'; [ \"$1\" = --primary ] && { f=\"$f.primary\"; shift; }\n"
                               "if [ \"$1\" = --clear ]; then echo \"clear $f\" >>'" + log + "'; rm -f \"$f\"; exit 0; fi\n"
                               "[ $# -eq 0 ] || exit 9\n"
                               "cat >\"$f\"; echo \"copy $f\" >>'" + log + "'\n");
    testing_support::WriteFile(tools + "/wl-paste",
                               "#!/bin/sh\n"
                               "f='" + board + "'; [ \"$2\" = --primary ] && f=\"$f.primary\"\n"
                               "[ -n \"$OTHER_TEXT\" ] && { printf %s \"$OTHER_TEXT\"; exit 0; }\n"
                               "cat \"$f\"\n");
    fs::permissions(tools + "/wl-copy", fs::perms::owner_all);
    fs::permissions(tools + "/wl-paste", fs::perms::owner_all);
    const ScopedEnv path("PATH", tools + ":/usr/bin:/bin");
    RunSteps({{"clip through wl-copy", {"clip", "bank", "--seconds", "1"}, "", 0,
               "Copied the password of Amber Bank to the clipboard; it clears in 1 second"}},
             {"amber-user-pw"});
    EXPECT_EQ(ReadFile(log), "copy " + board + "\ncopy " + board + ".primary\nclear " + board + "\nclear " + board +
                                 ".primary\n");
    EXPECT_FALSE(fs::exists(board));
    fs::remove(log);
    const ScopedEnv other("OTHER_TEXT", "someone else's");
    RunSteps({{"another text meanwhile", {"clip", "bank", "--user", "--seconds", "1"}, "", 0,
               "The clipboard holds another text now: left as it is."}});
    EXPECT_EQ(ReadFile(log), "copy " + board + "\ncopy " + board + ".primary\n");
    EXPECT_EQ(ReadFile(board), "amber-user");
}

// In-process clipboard (offscreen): the copy made, then cleared after the delay the user set, which status shows.
TEST_F(CliSitesTest, ClipClearsAfterTheUsersDelay)
{
    RunSteps({{"status shows the default", {"status"}, "", 0, "clipboard clears after: 10 seconds (default)\n"}});
    ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, u"Software\\Orvanta", u"ClipboardClearSeconds",
                                      platform::RegValue::Dword(1)));
    RunSteps({
        {"status shows the setting", {"status"}, "", 0, "clipboard clears after: 1 second\n"},
        {"clip after the setting's delay", {"clip", "mail w", "--user"}, "", 0,
         "Copied the user name of Mail work to the clipboard; it clears in 1 second (Ctrl+C clears it now).\n"
         "Cleared the clipboard.\n", "", true},
        {"seconds out of range", {"clip", "Mail", "--seconds", "0"}, "", 1, "", "--seconds"},
    });
}

// The completion script is made from the command table: bash itself completes with it.
TEST(OrvantaCliTest, CompletionComesFromTheCommandTable)
{
    testing_support::TempHome home;
    const std::string script = std::string(ORVANTA_BIN_DIR) + "/orvanta.bash-completion";
    ASSERT_EQ(ReadFile(script), Orvanta({"--bash-completion"}).out) << "the built script is the program's own";
    struct Case {
        const char* line; // the words typed, the last one being completed
        std::string expected;
    };
    const Case cases[] = {
        {"orvanta s", "status show"},
        {"orvanta lo", "logon logoff"},
        {"orvanta logon --p", "--password-stdin"},
        {"orvanta ls -", "-h --help -l --long"},
        {"orvanta add x y --user ", ""},
        {"orvanta show --s", "--show-password"},
        {"orvanta c", "clip"},
        {"orvanta generate --n", "--no-symbols"},
        {"orvanta x", ""},
    };
    for (const auto& c : cases) {
        const std::string command = "source '" + script + "'; read -ra COMP_WORDS <<< \"" + c.line +
                                    "\"; [[ \"" + c.line +
                                    "\" == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                    "_orvanta; echo \"${COMPREPLY[*]}\"";
        const std::string file = home.Root() + "/complete.sh";
        testing_support::WriteFile(file, command + "\n");
        FILE* pipe = popen(("bash '" + file + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        pclose(pipe);
        EXPECT_EQ(out, c.expected + "\n") << c.line;
    }
}

} // namespace
