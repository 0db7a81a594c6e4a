// The real "orvanta" program run as a child process against a real vault in a temporary HOME, with the block
// holder (the tray agent's side of the session block) running as another process.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/Base64.h"
#include "core/DbConnection.h"
#include "core/DelimitedSheet.h"
#include "core/FieldList.h"
#include "core/MasterKeyStore.h"
#include "core/NeverSaveList.h"
#include "core/SecuritySettings.h"
#include "core/SiteTable.h"
#include "core/VaultBackup.h"
#include "core/VaultPaths.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/cli/CliHarness.h"
#include "tests/helpers/QuickKeyCosts.h"
#include "tests/helpers/RawVault.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"

namespace {

namespace fs = std::filesystem;
using namespace cli_harness;
using testing_support::ReadFile;

// Asks VaultPaths for the database file under the current HOME. A failed lookup is recorded as a
// test failure, but the path is still returned so the caller can go on and report its own failure.
std::u16string VaultPath()
{
    std::u16string path;
    EXPECT_TRUE(VaultPaths::GetDatabasePath(path));
    return path;
}

// The near miss shares the first half of the key, all that the digest scheme's digest covered.
const std::u16string kMasterKey = u"abcdefgh";

// One run of the program and what it must give back: the exit code, text that standard output
// holds (or equals, when exact), and text that standard error holds. With the default empty err
// the stderr check always passes, because find("") returns 0.
struct Step {
    // err and exact have defaults, so a step that only checks stdout needs five values.
    Step(const char* what_, std::vector<std::string> args_, std::string input_, int code_, std::string out_,
         std::string err_ = "", bool exact_ = false)
        : what(what_), args(std::move(args_)), input(std::move(input_)), code(code_), out(std::move(out_)),
          err(std::move(err_)), exact(exact_)
    {
    }
    // Label added to each failed expectation, so the step that failed can be told apart from the
    // others in the same list.
    const char* what;
    // Arguments after the program's own name. The program counts them from 1 in its messages: in
    // {"rm", NAME}, rm is argument 1 and NAME is "argument 2".
    std::vector<std::string> args;
    // Fed to standard input. The trailing newline ends the line that --password-stdin or --check
    // reads.
    std::string input;
    // Expected exit status. Every failing step in these lists expects 1.
    int code;
    std::string out; // standard output contains this (exactly this when `exact`)
    std::string err; // standard error contains this
    bool exact;
};

// Runs the steps in order. Each step is a separate process, so the only state passed between steps
// is what the vault, the HOME and the agent keep. Every string in secrets must be absent from both
// streams unless the step asked for --show-password. Every failing step must write exactly one
// line to stderr.
void RunSteps(const std::vector<Step>& steps, const std::vector<std::string>& secrets = {})
{
    for (const auto& step : steps) {
        const Outcome run = Orvanta(step.args, step.input);
        EXPECT_EQ(run.code, step.code) << step.what << "\nstdout: " << run.out << "\nstderr: " << run.err;
        // exact compares the whole of stdout. Otherwise stdout only has to contain out, so an
        // empty out accepts any output.
        if (step.exact)
            EXPECT_EQ(run.out, step.out) << step.what;
        else
            EXPECT_NE(run.out.find(step.out), std::string::npos) << step.what << "\nstdout: " << run.out;
        EXPECT_NE(run.err.find(step.err), std::string::npos) << step.what << "\nstderr: " << run.err;
        // Only the literal flag counts. "add ... --generate --show-password" also lifts the check
        // for that step.
        const bool asked = std::find(step.args.begin(), step.args.end(), "--show-password") != step.args.end();
        for (const auto& secret : secrets) {
            // When the password was asked for, the check is skipped for stderr too, not only for
            // stdout.
            if (!asked) {
                EXPECT_EQ((run.out + run.err).find(secret), std::string::npos) << step.what << " shows a secret";
            }
        }
        // A failing command must say why in a single line. A message that printed a raw line break
        // from a site name or argument would fail here, which is one reason messages are escaped.
        if (step.code != 0) {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << step.what << ": one line";
        }
    }
}

// The first three steps run before the agent is started: status works and reports the agent as not
// running, while logon and ls -l refuse. The secrets list holds both site passwords and the master
// key, so none of them may appear in any step that did not ask for them.
TEST(OrvantaCliTest, CommandsAgainstARealVault)
{
    // Vault whose master key is kMasterKey. Its File() gives paths inside its own folder.
    CliVault vault(kMasterKey);
    const std::string backup = vault.File("sites.orva");
    // Has a header and a row but is not in backup form. Import must refuse it rather than read the
    // rows.
    const std::string otherList = vault.File("other.csv"); // another program's list, not a backup
    testing_support::WriteFile(otherList, "url,username,password\nhttps://a.example/,ann,secret\n");
    // Run before vault.Start(), so the agent is still absent.
    RunSteps({
        {"status before the agent", {"status"}, "", 0, "master key: set\ntray agent: not running\nlogged on: no\n"},
        {"logon needs the agent", {"logon", "--password-stdin"}, "abcdefgh\n", 1, "", "tray agent is not running"},
        {"ls -l needs the agent", {"ls", "-l"}, "", 1, "", "tray agent is not running"},
    });
    // From here on, status reports the tray agent as running.
    vault.Start();
    // The near-miss key keeps the first four of the key's eight characters, so it must still be
    // refused. "ls in table order" lists Zed before bank although bank was added first: 'Z' (0x5A)
    // sorts before 'b' (0x62) by byte. Importing the file just exported skips both sites because
    // their names exist. After logoff, plain ls still lists names, but show refuses.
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
    // Declared outside the block so the results outlive vault a, which is destroyed at the closing
    // brace before vault b is made.
    std::string exported, listing, shown;
    {
        CliVault a(kMasterKey);
        a.Start();
        ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
        // Names with an upper-case letter, a space and a non-ASCII UTF-8 character. Each password
        // holds a double quote and a comma, the characters a delimited backup row has to quote.
        // For example, site Two gets the password pw "Two",x.
        for (const char* name : {"one", "Two", "three \xc3\xbc"})
            ASSERT_EQ(Orvanta({"add", name, std::string("https://") + name + "/", "--user", std::string("u-") + name,
                               "--password-stdin"},
                              std::string("pw \"") + name + "\",x\n")
                          .code,
                      0);
        // The export file is read back as bytes, so the second vault gets exactly what the program
        // wrote.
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
    // A different master key, so the backup has to carry the sites in a form a second vault can
    // take in.
    CliVault b(u"another master key");
    b.Start();
    ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "another master key\n").code, 0);
    // The bytes from vault a are written into b's folder before the import.
    testing_support::WriteFile(b.File("a.orva"), exported);
    const Outcome imported = Orvanta({"import", b.File("a.orva")});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.err.find("imported 3 sites"), std::string::npos) << imported.err;
    // ls -l and show output identical to vault a's means names, addresses, users and the quoted
    // password all survived the round trip in their order.
    EXPECT_EQ(Orvanta({"ls", "-l"}).out, listing);
    EXPECT_EQ(Orvanta({"show", "Two", "--show-password"}).out, shown);
    EXPECT_NE(shown.find("password: pw \"Two\",x\n"), std::string::npos) << shown;
}

// A site stored straight into the vault (as an imported backup would store it), values included.
void StoreSite(const std::u16string& name, const std::u16string& url, const std::u16string& user)
{
    // The encoded value holds the given user name and the password pw. The CLI's add command is
    // bypassed, so values it would refuse can be stored.
    const FieldList list = {u"text", u"username", user, u"password", u"password", u"pw"};
    // EncodeFieldList fails if the encoding does not fit in this buffer. On success it sets length
    // to the bytes used.
    std::array<std::uint8_t, SiteTable::kValueBufferSize> bytes{};
    std::size_t length = 0;
    ASSERT_TRUE(EncodeFieldList(list, bytes.data(), bytes.size(), length));
    SiteTable table;
    // Open then Load with the Favorites folder path, the same pair of arguments the export gets.
    table.Open();
    table.Load(*platform::FavoritesFolder() + platform::kPathSeparator);
    // The value column is the Base64 of the encoded list, and "0" fills the column the backup
    // header calls AUTO.
    ASSERT_TRUE(table.InsertEntry(name, url, u"0", platform::FromAnsi(Base64Encode(bytes.data(), length))));
    table.Close();
}

// Arguments and input an attacker or a slip can put on the command line: nothing is acted on in part, nothing
// reaches the terminal raw.
TEST(OrvantaCliTest, HostileArgumentsAndInput)
{
    CliVault vault(kMasterKey);
    vault.Start();
    ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
    // A site named close to the argument that the first step corrupts. The last step checks that
    // this site is untouched.
    ASSERT_EQ(Orvanta({"add", "t0000003", "https://t/", "--user", "u", "--password-stdin"}, "pw\n").code, 0);
    // The name holds escape and bell characters, the address a CR LF and text that looks like
    // another field, and the user name escape characters and U+009B. add refuses every one of
    // these, so StoreSite puts them in directly.
    StoreSite(u"\x1b]0;pwned\a", u"https://evil.example/\r\nfake: line", u"bob\x1b[2J\u009b");
    // 4097 bytes before the newline are over the limit and refused as too long. Exactly 4096 are
    // read in full and only then rejected as the wrong key, so the limit includes 4096.
    const std::string longLine = std::string(4097, 'k') + "\n";
    const std::string exact = std::string(4096, 'k') + "\n";
    RunSteps({
        {"an invalid byte in a site name",
         {"rm", "t00\xff"
                "00003"},
         "",
         1,
         "",
         "argument 2 is not valid UTF-8"},
        {"an invalid byte in a file name",
         {"export", vault.File("\xff.orva")},
         "",
         1,
         "",
         "argument 2 is not valid UTF-8"},
        {"an invalid byte in an option", {"add", "x", "https://x/", "--user", "\xc3"}, "", 1, "", "not valid UTF-8"},
        {"a control character in a new name",
         {"add", "a\x1b[1mb", "https://x/", "--user", "u", "--password-stdin"},
         "pw\n",
         1,
         "",
         "cannot hold control characters"},
        {"a line break in a new address",
         {"add", "ab", "https://x/\r\nURL=https://evil/", "--user", "u", "--password-stdin"},
         "pw\n",
         1,
         "",
         "cannot hold control characters"},
        {"quote-comma-quote in a new user name",
         {"add", "ab", "https://x/", "--user", "u\",\"0\",\"AAAA", "--password-stdin"},
         "pw\n",
         1,
         "",
         "cannot hold control characters or \",\""},
        {"a password over 4096 bytes",
         {"add", "ab", "https://x/", "--user", "u", "--password-stdin"},
         longLine,
         1,
         "",
         "too long"},
        {"a master key over 4096 bytes", {"logon", "--password-stdin"}, longLine, 1, "", "too long"},
        {"a master key of exactly 4096 bytes is read (and is wrong)",
         {"logon", "--password-stdin"},
         exact,
         1,
         "",
         "Master key is error"},
        {"add", {"add", "ab", "https://x/", "--user", "u", "--password-stdin"}, "pw\n", 0, "Added ab.\n"},
        {"names escaped", {"ls"}, "", 0, "\\x1b]0;pwned\\x07\nab\nt0000003\n", "", true},
        {"every column escaped",
         {"ls", "-l"},
         "",
         0,
         "\\x1b]0;pwned\\x07\thttps://evil.example/\\r\\nfake: line\tbob\\x1b[2J\\u009b\n",
         ""},
        {"show escaped",
         {"show", "\x1b]0;pwned\a"},
         "",
         0,
         "name: \\x1b]0;pwned\\x07\nurl: https://evil.example/\\r\\nfake: line\nuser: bob\\x1b[2J\\u009b\n",
         ""},
        {"a message escaped", {"show", "no\x1b]0;x\a"}, "", 1, "", "no site named 'no\\x1b]0;x\\x07'"},
        {"rm escaped", {"rm", "\x1b]0;pwned\a"}, "", 0, "Removed \\x1b]0;pwned\\x07.\n", "", true},
        {"the site the invalid argument came near is still there", {"ls"}, "", 0, "ab\nt0000003\n", "", true},
    });
    // The export with an invalid byte in its name must fail as a whole. It must not drop the byte
    // and write ".orva" in its place.
    EXPECT_FALSE(fs::exists(vault.File(".orva")));
    // Nothing written to either stream holds a raw escape or carriage return.
    for (const auto& args : std::vector<std::vector<std::string>>{{"ls"}, {"ls", "-l"}, {"status"}}) {
        const Outcome run = Orvanta(args);
        EXPECT_EQ((run.out + run.err).find_first_of("\x1b\r\a"), std::string::npos) << args.back();
    }
}

// Ctrl+C (or a closed terminal, a kill, Ctrl+\) while the master key prompt waits gives the terminal its echo
// back before the process ends by that signal.
TEST(OrvantaCliTest, SignalAtThePromptGivesTheTerminalBack)
{
    CliVault vault(kMasterKey);
    vault.Start();
    // Each signal gets its own fresh pseudo-terminal, so one round cannot leave echo off for the
    // next.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        termios before{};
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        // Echo has to be on at first, or turning it off and back could not be seen.
        ASSERT_TRUE(before.c_lflag & ECHO);
        const pid_t pid = fork();
        if (pid == 0) {
            // In the child, setsid starts a new session so TIOCSCTTY can make the pty slave its
            // controlling terminal. The slave then becomes stdin, stdout and stderr, and the
            // prompt reads from and changes that terminal.
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            // A core limit of 0 keeps SIGQUIT, whose default action dumps core, from writing a
            // core file.
            const struct rlimit noCore {
                0, 0
            };
            setrlimit(RLIMIT_CORE, &noCore);
            // logon without --password-stdin reads the master key from the terminal with echo off.
            execl(kProgram.c_str(), kProgram.c_str(), "logon", static_cast<char*>(nullptr));
            // Reached only if exec fails. _exit leaves the test framework's state in the forked
            // child alone.
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // Reads the slave's settings from the parent. The terminal's attributes are shared with
        // the child through the pty.
        const auto echoing = [&] {
            termios now{};
            return tcgetattr(slave, &now) == 0 && (now.c_lflag & ECHO) != 0;
        };
        // The signal is sent only after the prompt has turned echo off. Sent earlier, it would not
        // test the restore path.
        EXPECT_TRUE(testing_support::WaitFor([&] { return !echoing(); })) << "the prompt turns echo off";
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The process must die by the same signal rather than exit with a code, so the caller
        // still sees how it ended.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        termios after{};
        ASSERT_EQ(tcgetattr(slave, &after), 0);
        // All local mode flags are compared, not only ECHO, so any other flag the prompt changed
        // must be restored too.
        EXPECT_EQ(after.c_lflag, before.c_lflag) << strsignal(signal);
        close(master);
        close(slave);
    }
}

// Commands that only read the table leave the shortcut files as they are: with a large vault, looking at every
// file on every run would make each one take long. The change commands keep their own site's shortcut in step.
TEST(OrvantaCliTest, ReadingCommandsLeaveTheShortcutFilesAlone)
{
    CliVault vault(kMasterKey);
    vault.Start();
    ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
    for (const char* name : {"bank", "mail"})
        ASSERT_EQ(
            Orvanta({"add", name, std::string("https://") + name + "/", "--user", "u", "--password-stdin"}, "pw\n")
                .code,
            0);
    // add writes one NAME.url shortcut per site into this folder under the Favorites folder.
    const std::string folder = platform::ToNative(*platform::FavoritesFolder()) + "/Orvanta/";
    ASSERT_TRUE(fs::exists(folder + "bank.url"));
    // The hand edit and the removed file are the test's marks. A reading command that rewrote or
    // recreated shortcuts would undo one of them.
    testing_support::WriteFile(folder + "bank.url", "changed by hand");
    fs::remove(folder + "mail.url");
    // export is counted among the reading commands: it writes the backup file but must not touch
    // the shortcuts.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"status"}, {"ls"}, {"ls", "-l"}, {"show", "bank"}, {"export", vault.File("x.orva")}}) {
        EXPECT_EQ(Orvanta(args).code, 0) << args.front();
        EXPECT_EQ(ReadFile(folder + "bank.url"), "changed by hand") << args.front();
        EXPECT_FALSE(fs::exists(folder + "mail.url")) << args.front();
    }
    // add writes only its own site's shortcut, and rm deletes its own site's shortcut even after
    // that file was changed by hand.
    ASSERT_EQ(Orvanta({"add", "new", "https://new/", "--user", "u", "--password-stdin"}, "pw\n").code, 0);
    EXPECT_TRUE(fs::exists(folder + "new.url"));
    ASSERT_EQ(Orvanta({"rm", "bank"}).code, 0);
    EXPECT_FALSE(fs::exists(folder + "bank.url"));
}

// An import states its size limit and refuses a file over it before reading it.
TEST(OrvantaCliTest, ImportRefusesAFileOverItsSizeLimit)
{
    CliVault vault(kMasterKey);
    vault.Start();
    ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
    const std::string big = vault.File("big.orva");
    // The file holds nothing real. Only its size should matter, since the check must come before
    // any reading.
    testing_support::WriteFile(big, "");
    // Two bytes over the limit, so the limit itself is not the value being tested.
    fs::resize_file(big, VaultBackup::kMaxImportBytes + 2); // sparse: no disk space taken
    RunSteps({{"over the limit", {"import", big}, "", 1, "", "larger than 512 MiB"},
              {"nothing imported", {"ls"}, "", 0, "", "", true}});
}

// Two imports of the same file at once, as two real processes: each name is stored once. Between them every row
// is imported once and found there once; an import that finds the vault busy says so and stores nothing.
TEST(OrvantaCliTest, TwoImportsAtOnceStoreEachNameOnce)
{
    CliVault vault(kMasterKey);
    vault.Start();
    ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
    // The same site value for every row, built as in StoreSite.
    const FieldList list = {u"text", u"username", u"u", u"password", u"password", u"pw"};
    std::array<std::uint8_t, SiteTable::kValueBufferSize> bytes{};
    std::size_t length = 0;
    ASSERT_TRUE(EncodeFieldList(list, bytes.data(), bytes.size(), length));
    const std::u16string value = platform::FromAnsi(Base64Encode(bytes.data(), length));
    // Enough rows that the two imports overlap in time instead of running one after the other.
    constexpr int kRows = 3000;
    // Header row of a backup. Rows end in CR LF.
    std::u16string text = u"\"SSONAME\",\"URL\",\"AUTO\",\"VALUE\"\r\n";
    for (int i = 0; i < kRows; ++i) {
        // Names run from t1000000 to t1002999, all the same length and each different.
        const std::u16string name = u"t" + platform::FromAnsi(std::to_string(1000000 + i));
        // JoinRow joins the four columns with a comma, in the delimited form that DelimitedSheet
        // provides.
        text += DelimitedSheet::JoinRow({name, u"https://" + name + u"/", u"0", value}, u",") + u"\r\n";
    }
    std::string file;
    // Each UTF-16 unit is written low byte first (little-endian). Every character here is ASCII,
    // so each high byte is zero.
    for (const char16_t unit : text) {
        file.push_back(static_cast<char>(unit & 0xff));
        file.push_back(static_cast<char>(unit >> 8));
    }
    const std::string backup = vault.File("r.orva");
    testing_support::WriteFile(backup, file);

    Outcome runs[2];
    // One import runs on a thread and the other on this one, so the two child processes overlap.
    std::thread first([&] { runs[0] = Orvanta({"import", backup}); });
    runs[1] = Orvanta({"import", backup});
    first.join();

    long imported = 0;
    for (const Outcome& run : runs) {
        long written = -1, skipped = -1;
        // A run that found the vault busy exits with 2 and is left out of the count. Its stderr
        // must not hold "imported 1".
        if (run.code == 2 && run.err.find("database is locked") != std::string::npos) {
            EXPECT_EQ(run.err.find("imported 1"), std::string::npos) << run.err;
            continue;
        }
        ASSERT_EQ(run.code, 0) << run.err;
        const auto at = run.err.find("imported ");
        ASSERT_NE(at, std::string::npos) << run.err;
        // %*[^,] skips the file path up to the comma, and both counts must convert. For example,
        // "imported 1800 sites from /h/r.orva, skipped 1200" gives 1800 and 1200, and every run
        // must add up to the 3000 rows.
        ASSERT_EQ(std::sscanf(run.err.c_str() + at, "imported %ld sites from %*[^,], skipped %ld", &written, &skipped),
                  2)
            << run.err;
        EXPECT_EQ(written + skipped, kRows) << run.err;
        imported += written;
    }
    // Summed over both runs, the written rows must come to exactly kRows. With one run busy, the
    // other wrote them all. With both done, their written counts split the rows between them.
    EXPECT_EQ(imported, kRows);
    sqlite3x::DbConnection db;
    db.Open(VaultPath());
    // Read directly from the database: as many rows as distinct names, and both equal to kRows, so
    // no name was stored twice.
    EXPECT_EQ(db.QueryInt("select count(*) from Ledger;"), kRows);
    EXPECT_EQ(db.QueryInt("select count(distinct SSO_NAME) from Ledger;"), kRows);
}

// Setting an environment variable (or removing it, for nullopt) for the life of the object.
class ScopedEnv {
public:
    // The old value is copied before setenv runs, because the string getenv returns may be
    // overwritten by a later setenv.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Puts back the old value, or removes the variable if it was unset before.
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // A copy would restore the variable twice, so copying is removed.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Kept as a pointer, so the name must outlive the object. Every use in this file passes a
    // string literal.
    const char* name_;
    std::optional<std::string> old_;
};

class CliSitesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The vault is started and logged on before each test of this fixture.
        vault_.Start();
        ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
        // Chosen for matching: Amber Bank and amber differ in case and length, Mail is the start
        // of Mail work, and one name starts with a non-ASCII letter. Each password is the user
        // name plus "-pw", so the secret "-pw" catches any password printed.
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
    // Built with kMasterKey before SetUp runs, which logs on with that key.
    CliVault vault_{kMasterKey};
};

// AMBER matches names while ignoring case, and webmail matches an address. The lowercase form of
// the non-ASCII first letter finds the name written with the uppercase form, so case is ignored
// beyond ASCII. show prefers a name that equals the pattern when case is ignored: "amber" and
// "MAIL" each match several sites by part, yet resolve to one. "example" matches all five, and
// show refuses with a list.
TEST_F(CliSitesTest, SitesAreFoundByPartOfTheirNameOrAddress)
{
    RunSteps(
        {
            {"ls all", {"ls"}, "", 0, "Amber Bank\nMail\nMail work\namber\n\xc3\x84mter Portal\n", "", true},
            {"ls by name, case ignored", {"ls", "AMBER"}, "", 0, "Amber Bank\namber\n", "", true},
            {"ls by address", {"ls", "webmail"}, "", 0, "Mail work\n", "", true},
            {"ls non-ASCII in another case", {"ls", "\xc3\xa4mter"}, "", 0, "\xc3\x84mter Portal\n", "", true},
            {"ls -l with a pattern",
             {"ls", "-l", "bank"},
             "",
             0,
             "Amber Bank\thttps://login.amberbank.example/\tamber-user\n",
             "",
             true},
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
    // The minimum length is 4 with symbols and 3 without, one character per class the generator
    // must include. Words must be from 1 to 100, and a control character is refused as separator.
    // --check reads a password from stdin and rates it instead of making one.
    RunSteps({
        {"generate refuses a length below the classes", {"generate", "--length", "3"}, "", 1, "", "at least 4"},
        {"generate refuses three without symbols",
         {"generate", "--length", "2", "--no-symbols"},
         "",
         1,
         "",
         "at least 3"},
        {"length and words exclude each other", {"generate", "--length", "9", "--words", "3"}, "", 1, "", "excludes"},
        {"words out of range", {"generate", "--words", "0"}, "", 1, "", "1 to 100 words"},
        {"a control character as separator", {"generate", "--separator", "\t"}, "", 1, "", "control"},
        {"check excludes generating", {"generate", "--check", "--length", "9"}, "", 1, "", "excludes"},
        {"check rates a weak password", {"generate", "--check"}, "password\n", 0, "", "weak, as estimated by zxcvbn"},
        {"check rates a random one higher", {"generate", "--check"}, "xK#9vL!2qR@7mZ$4wT&8\n", 0, "", "bits ("},
        {"add --length needs --generate",
         {"add", "x", "https://x/", "--user", "u", "--length", "30"},
         "",
         1,
         "",
         "requires --generate"},
        {"add --generate excludes --password-stdin",
         {"add", "x", "https://x/", "--user", "u", "--generate", "--password-stdin"},
         "pw\n",
         1,
         "",
         "excludes"},
    });
    struct Case {
        std::vector<std::string> args;
        std::size_t length; // of the output's first line
    };
    // The default generate gives 20 characters, and --length 64 gives 64. The +1 is the newline,
    // so the password must be the output's only line.
    for (const Case& c : {Case{{"generate"}, 20}, Case{{"generate", "--length", "64", "--no-symbols"}, 64}}) {
        const Outcome run = Orvanta(c.args);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.out.size(), c.length + 1) << run.out;
        EXPECT_NE(run.err.find("bits (strong, of the generator)"), std::string::npos) << run.err;
    }
    // Five words need at least four separators.
    const Outcome phrase = Orvanta({"generate", "--words", "5", "--separator", "-"});
    ASSERT_EQ(phrase.code, 0) << phrase.err;
    EXPECT_EQ(std::count(phrase.out.begin(), phrase.out.end(), '-') >= 4, true) << phrase.out;
    EXPECT_NE(phrase.err.find("strength: 64 bits"), std::string::npos) << phrase.err;

    // Without --show-password, add --generate prints only the confirmation.
    const Outcome quiet = Orvanta({"add", "new", "https://new.example/", "--user", "nu", "--generate"});
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "Added new.\n");
    const Outcome stored = Orvanta({"show", "new", "--show-password"});
    // 10 is the length of "password: ". What follows is the 20-character default password and its
    // newline, 21 bytes.
    const std::string password = stored.out.substr(stored.out.find("password: ") + 10);
    EXPECT_EQ(password.size(), 21u) << stored.out;
    // The stored password must not have appeared in anything the add printed.
    EXPECT_EQ((quiet.out + quiet.err).find(password.substr(0, 20)), std::string::npos);

    const Outcome shown = Orvanta(
        {"add", "long", "https://long.example/", "--user", "lu", "--generate", "--length", "40", "--show-password"});
    ASSERT_EQ(shown.code, 0) << shown.err;
    const std::string longShown = Orvanta({"show", "long", "--show-password"}).out;
    EXPECT_EQ(longShown.substr(longShown.find("password: ")), shown.out.substr(shown.out.find("password: ")));
    // From "password: " to the end: 10 + 40 + 1 bytes, the 40 characters asked for plus the
    // newline.
    EXPECT_EQ(shown.out.size() - shown.out.find("password: "), 10u + 40u + 1u) << shown.out;
}

// Without a display the copy cannot be made, and the command says why. On Wayland without X it goes through
// wl-copy and wl-paste (stand-ins here that keep the clipboard in a file and log their calls): the text on
// standard input, never on the command line, and cleared only while it is still there.
TEST_F(CliSitesTest, ClipWithoutXSaysWhyOrGoesThroughWlCopy)
{
    // For the whole test there is no X display and no Qt platform override, so the command can
    // only take the Wayland path.
    const ScopedEnv noQt("QT_QPA_PLATFORM", std::nullopt), noX("DISPLAY", std::nullopt);
    {
        // With Wayland removed too, no display is left, and clip fails and says so.
        const ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
        RunSteps({{"no display", {"clip", "bank"}, "", 1, "", "no display (neither X nor Wayland)"}});
    }
    const ScopedEnv wayland("WAYLAND_DISPLAY", "wayland-test");
    const std::string tools = vault_.File("tools");
    fs::create_directories(tools);
    {
        // PATH holds only the empty tools folder, so wl-copy cannot be found and the error names
        // wl-clipboard.
        const ScopedEnv path("PATH", tools);
        RunSteps({{"no wl-copy", {"clip", "bank"}, "", 1, "", "wl-clipboard"}});
    }
    const std::string board = vault_.File("board"), log = vault_.File("calls");
    // This wl-copy keeps the clipboard in the board file, and in board.primary after --primary.
    // --clear logs and removes the file. Any other argument makes it exit 9, so the text must come
    // on stdin. A copy writes stdin to the file and logs it.
    testing_support::WriteFile(tools + "/wl-copy", "#!/bin/sh\n"
                                                   "f='" +
                                                       board +
                                                       "'; [ \"$1\" = --primary ] && { f=\"$f.primary\"; shift; }\n"
                                                       "if [ \"$1\" = --clear ]; then echo \"clear $f\" >>'" +
                                                       log +
                                                       "'; rm -f \"$f\"; exit 0; fi\n"
                                                       "[ $# -eq 0 ] || exit 9\n"
                                                       "cat >\"$f\"; echo \"copy $f\" >>'" +
                                                       log + "'\n");
    // This wl-paste prints the file's contents, or OTHER_TEXT when that is set, which acts as
    // another program having replaced the clipboard.
    testing_support::WriteFile(tools + "/wl-paste",
                               "#!/bin/sh\n"
                               "f='" +
                                   board +
                                   "'; [ \"$2\" = --primary ] && f=\"$f.primary\"\n"
                                   "[ -n \"$OTHER_TEXT\" ] && { printf %s \"$OTHER_TEXT\"; exit 0; }\n"
                                   "cat \"$f\"\n");
    // The scripts must be executable to be found through PATH.
    fs::permissions(tools + "/wl-copy", fs::perms::owner_all);
    fs::permissions(tools + "/wl-paste", fs::perms::owner_all);
    // The system folders follow tools so sh, cat and rm can be found.
    const ScopedEnv path("PATH", tools + ":/usr/bin:/bin");
    // With --seconds 1, the log must show both selections copied and then both cleared, and the
    // board file gone.
    RunSteps({{"clip through wl-copy",
               {"clip", "bank", "--seconds", "1"},
               "",
               0,
               "Copied the password of Amber Bank to the clipboard; it clears in 1 second"}},
             {"amber-user-pw"});
    EXPECT_EQ(ReadFile(log),
              "copy " + board + "\ncopy " + board + ".primary\nclear " + board + "\nclear " + board + ".primary\n");
    EXPECT_FALSE(fs::exists(board));
    fs::remove(log);
    const ScopedEnv other("OTHER_TEXT", "someone else's");
    // wl-paste now returns other text, so the command must leave the clipboard as it is. The log
    // shows no clear, and board still holds the user name that --user copied.
    RunSteps({{"another text meanwhile",
               {"clip", "bank", "--user", "--seconds", "1"},
               "",
               0,
               "The clipboard holds another text now: left as it is."}});
    EXPECT_EQ(ReadFile(log), "copy " + board + "\ncopy " + board + ".primary\n");
    EXPECT_EQ(ReadFile(board), "amber-user");
}

// In-process clipboard (offscreen): the copy made, then cleared after the delay the user set, which status shows.
TEST_F(CliSitesTest, ClipClearsAfterTheUsersDelay)
{
    // Without a stored setting, status reports 10 seconds and marks it as the default.
    RunSteps({{"status shows the default", {"status"}, "", 0, "clipboard clears after: 10 seconds (default)\n"}});
    // Stored through the platform registry layer under the current user. The next status and clip
    // read it.
    ASSERT_TRUE(platform::RegSetValue(platform::Hive::CurrentUser, u"Software\\Orvanta", u"ClipboardClearSeconds",
                                      platform::RegValue::Dword(1)));
    // "mail w" matches Mail work by part, space included. The exact output shows that the command
    // waits the second and clears the clipboard before exiting. 0 is refused as out of range for
    // --seconds.
    RunSteps({
        {"status shows the setting", {"status"}, "", 0, "clipboard clears after: 1 second\n"},
        {"clip after the setting's delay",
         {"clip", "mail w", "--user"},
         "",
         0,
         "Copied the user name of Mail work to the clipboard; it clears in 1 second (Ctrl+C clears it now).\n"
         "Cleared the clipboard.\n",
         "",
         true},
        {"seconds out of range", {"clip", "Mail", "--seconds", "0"}, "", 1, "", "--seconds"},
    });
}

// The completion script is made from the command table: bash itself completes with it.
TEST(OrvantaCliTest, CompletionComesFromTheCommandTable)
{
    // A temporary HOME for the completion runs and the script file written below.
    testing_support::TempHome home;
    const std::string script = std::string(ORVANTA_BIN_DIR) + "/orvanta.bash-completion";
    // The script built into the binary folder must equal what --bash-completion prints.
    ASSERT_EQ(ReadFile(script), Orvanta({"--bash-completion"}).out) << "the built script is the program's own";
    struct Case {
        const char* line; // the words typed, the last one being completed
        std::string expected;
    };
    // A trailing space means a new, empty word is being completed. After --user, the next word is
    // a value, so nothing is offered. An unknown start, such as "x", gets nothing.
    const Case cases[] = {
        {"orvanta s", "status show"},
        {"orvanta lo", "logon logoff"},
        {"orvanta logon --p", "--password-stdin"},
        {"orvanta ls -", "-h --help -l --long"},
        {"orvanta add x y --user ", ""},
        {"orvanta show --s", "--show-password"},
        {"orvanta c", "clip"},
        {"orvanta generate --n", "--no-symbols"},
        {"orvanta n", "never"},
        {"orvanta x", ""},
    };
    for (const auto& c : cases) {
        // bash loads the script and splits the line into COMP_WORDS, adding an empty word when the
        // line ends in a space. It sets COMP_CWORD to the last index, calls _orvanta and prints
        // COMPREPLY. For example, "orvanta lo" gives COMP_WORDS=(orvanta lo) and COMP_CWORD=1.
        const std::string command = "source '" + script + "'; read -ra COMP_WORDS <<< \"" + c.line + "\"; [[ \"" +
                                    c.line +
                                    "\" == *' ' ]] && COMP_WORDS+=(''); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                    "_orvanta; echo \"${COMPREPLY[*]}\"";
        // Written to a file so the command line passed to popen needs only one level of quoting.
        const std::string file = home.Root() + "/complete.sh";
        testing_support::WriteFile(file, command + "\n");
        FILE* pipe = popen(("bash '" + file + "'").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[256];
        // Reads all of bash's stdout until fread returns 0.
        while (const std::size_t got = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, got);
        pclose(pipe);
        EXPECT_EQ(out, c.expected + "\n") << c.line;
    }
}

// The never list of the browser button's save question: listed one origin a line, and taken off by the origin as
// listed or as a person writes it. Needs no agent and no logon: it holds no secret.
TEST(OrvantaCliTest, NeverListIsShownAndUndone)
{
    testing_support::TempHome home;
    // An empty list prints nothing and exits 0.
    RunSteps({{"an empty list", {"never", "ls"}, "", 0, "", "", true}});
    // Stored through the core list directly. Each origin has its port written out.
    for (const char* origin : {"https://bank.example:443", "http://127.0.0.1:8000", "https://mail.example:8443"})
        ASSERT_TRUE(NeverSaveList::Add(origin));
    RunSteps({
        {"listed",
         {"never", "ls"},
         "",
         0,
         "https://bank.example:443\nhttp://127.0.0.1:8000\nhttps://mail.example:8443\n",
         "",
         true},
        {"taken off by an address of the site",
         {"never", "rm", "HTTPS://Bank.Example/login?x=1"},
         "",
         0,
         "Removed https://bank.example:443: its logins are offered for saving again.\n",
         "",
         true},
        {"not listed any more",
         {"never", "rm", "https://bank.example:443"},
         "",
         1,
         "",
         "'https://bank.example:443' is not on the never list (see orvanta never ls)"},
        {"another port is another origin",
         {"never", "rm", "https://mail.example/"},
         "",
         1,
         "",
         "is not on the never list"},
        {"no web address", {"never", "rm", "mail.example"}, "", 1, "", "'mail.example' is not on the never list"},
        {"taken off as listed", {"never", "rm", "http://127.0.0.1:8000"}, "", 0, "Removed http://127.0.0.1:8000"},
        {"what is left", {"never", "ls"}, "", 0, "https://mail.example:8443\n", "", true},
        {"rm needs an origin", {"never", "rm"}, "", 1, "", "never rm needs the ORIGIN"},
        {"ls takes none", {"never", "ls", "https://mail.example:8443"}, "", 1, "", "never ls takes no origin"},
        {"an unknown action", {"never", "add", "https://x.example"}, "", 1, "", "ACTION"},
    });
}

// The agent's own log-off, as the options page stores it.
TEST(OrvantaCliTest, StatusShowsWhenTheAgentLogsOffByItself)
{
    CliVault vault(kMasterKey);
    // Before any settings are written, status shows the defaults: log off on lock and before
    // suspend, no idle log-off.
    RunSteps({{"defaults",
               {"status"},
               "",
               0,
               "log off on screen lock: yes\nlog off before suspend: yes\nlog off when idle: no\n"}});
    // Starts from the defaults and changes two fields. Log off before suspend keeps its default,
    // as the second status shows.
    SecuritySettings settings;
    settings.logoffOnLock = false;
    settings.idleLogoffMinutes = 20;
    ASSERT_TRUE(settings.Write());
    RunSteps({{"changed",
               {"status"},
               "",
               0,
               "log off on screen lock: no\nlog off before suspend: yes\nlog off when idle: after 20 minutes\n"}});
}

// A vault of the digest scheme is moved to the key row by its first logon. Killed (SIGKILL) just before each of
// the logon's calls that write, sync, unlink or close a file in turn, the vault is left whole, holding either its
// digest rows exactly as they were or the key row, and the key logs on afterwards: never a vault that no key opens.
// Each logon derives with the default costs, so the calls are taken in ranges, one test case each, the last one running
// to the end.
constexpr int kLastCall = 200;

// The parameter is an inclusive range of call numbers, first to last, killed one per round.
class FirstLogonKilled : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FirstLogonKilled, LeavesAVaultTheKeyOpens)
{
    using testing_support::Bytes;
    const std::u16string key = u"Key-adv2-123";
    // Fixed bytes, so every round plants the same rows and a run can be compared with planted.
    const Bytes sessionKey = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3};
    const std::vector<std::string> login = {"text", "user", "alice", "password", "pass", "s3cret"};
    CliVault vault(key);
    const std::string file = vault.VaultFile();
    vault.Start();

    std::vector<testing_support::Row> planted;
    int keptDigestRows = 0, moved = 0;
    bool finished = false;
    const auto [first, last] = GetParam();
    // Round n kills the logon at its n-th file-changing call. The loop stops early once a run
    // reaches its end without being killed.
    for (int n = first; n <= last && !finished; ++n) {
        SCOPED_TRACE("killed at file-changing call " + std::to_string(n));
        {
            // Each round plants the digest-scheme vault again: row 0 with the key's digest and the
            // wrapped session key, row 1 with the session key's SHA-256 and a NULL SK, and one
            // site in a new Ledger. The RawVault closes at the end of the braces, before the
            // program opens the file.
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
        // Logs off, so the next logon has to open the vault from its stored rows.
        ASSERT_EQ(Orvanta({"logoff"}).code, 0);

        // Saved, so the value can be put back after the preload run.
        const std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
        setenv("LD_PRELOAD", KILL_AT_WRITE, 1);
        // verify_asan_link_order=0 keeps AddressSanitizer from refusing to start when another
        // library is loaded before it.
        setenv("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str(), 1); // the preload comes first
        // The preloaded library reads the call number from the environment that the child
        // inherits.
        setenv("ORVANTA_KILL_AT_WRITE", std::to_string(n).c_str(), 1);
        const Outcome run = Orvanta({"logon", "--password-stdin"}, "Key-adv2-123\n");
        // Cleared at once, so the checks and logons below run without the kill.
        unsetenv("LD_PRELOAD");
        unsetenv("ORVANTA_KILL_AT_WRITE");
        asan.empty() ? unsetenv("ASAN_OPTIONS") : setenv("ASAN_OPTIONS", asan.c_str(), 1);
        // Exit 0 means the run got past call n, so later call numbers would not be reached.
        finished = run.code == 0;
        if (!finished) {
            // The test takes -1 as a run ended by the kill. Any other code is a failure of the
            // program's own.
            ASSERT_EQ(run.code, -1) << "ended by the kill, not by a failure of its own: " << run.err;
        }

        testing_support::RawVault raw(file); // the first reader rolls a left-over journal back
        // Whatever point the kill hit, the database must pass its integrity check.
        ASSERT_EQ(raw.IntegrityCheck(), "ok");
        const auto rows = raw.Rows();
        // In both outcomes the site value is the one encrypted with the same session key.
        EXPECT_EQ(raw.SiteValues(), std::vector<std::string>{testing_support::SiteValue(sessionKey, login)});
        // Untouched rows still log on with the key, as the next round's fresh run shows.
        if (rows == planted) {
            ++keptDigestRows; // the digest rows log on as before: the next round's run shows it
            continue;
        }
        ++moved;
        // Moved: exactly two rows, row 0 emptied and the second row numbered 2.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], (testing_support::Row{0, {}, std::nullopt}));
        EXPECT_EQ(rows[1].num, 2);
        // A run killed after the move must leave a vault the key still logs on to.
        if (!finished) {
            ASSERT_EQ(Orvanta({"logoff"}).code, 0);
            EXPECT_EQ(Orvanta({"logon", "--password-stdin"}, "Key-adv2-123\n").code, 0);
        }
    }
    // The first range must hold some kills that land before the commit.
    if (first == 1) {
        EXPECT_GT(keptDigestRows, 0) << "kills before the commit";
    }
    // The last range must run to a finished logon and must see more than one moved vault. A key
    // that keeps the first nine of twelve characters is then refused.
    if (last == kLastCall) {
        EXPECT_TRUE(finished);
        EXPECT_GT(moved, 1) << "kills after the commit, and the run that finished";
        ASSERT_EQ(Orvanta({"logoff"}).code, 0);
        EXPECT_EQ(Orvanta({"logon", "--password-stdin"}, "Key-adv2-XYZ\n").code, 1) << "the whole key counts now";
    }
    // One summary line per range in the test framework's own margin.
    std::cout << "[          ] calls " << first << " to " << last << ": " << keptDigestRows
              << " kills kept the digest rows, " << moved << " runs ended with the key row"
              << (finished ? ", the last one finished" : "") << "\n";
}

// Three ranges: 1 to 8, 9 to 16, and 17 to kLastCall. The test names become From1, From9 and
// From17.
INSTANTIATE_TEST_SUITE_P(Calls, FirstLogonKilled,
                         testing::Values(std::make_pair(1, 8), std::make_pair(9, 16), std::make_pair(17, kLastCall)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& param) {
                             return "From" + std::to_string(param.param.first);
                         });

} // namespace
