// "orvanta import" and "orvanta export --format" with other password managers' files: a round trip through the
// real KeePassXC command-line tool, and the browsers' and Bitwarden's layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/DbConnection.h"
#include "platform/Text.h"
#include "tests/cli/CliHarness.h"
#include "tests/helpers/TempHome.h"

namespace {

using namespace cli_harness;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The master key both vaults are created with; the logon calls below pipe this same text plus a
// newline on standard input, so a change here must be made in those input strings too.
const std::u16string kMasterKey = u"abcdefgh";
// The peer reads each password it asks for as one line of standard input, which is why `unlock`
// below is this text plus a newline.
const std::string kDatabasePassword = "db pass";

// Tries each directory of PATH in order and returns the first one holding an executable
// keepassxc-cli, or an empty string when none does; without PATH it searches "/usr/bin:/bin".
std::string KeePassXcCli()
{
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    // The `<=` lets the last entry, after the final colon, be tried: for "/a:/b" the first pass
    // takes "/a" and sets start to 3, the second clamps the npos from find to 5, takes "/b" and
    // sets start to 6, which ends the loop.
    for (std::size_t start = 0; start <= paths.size();) {
        const std::size_t end = std::min(paths.find(':', start), paths.size());
        const std::string candidate = paths.substr(start, end - start) + "/keepassxc-cli";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

// One site as "orvanta show --show-password" prints it.
std::string Shown(const std::string& name, const std::string& url, const std::string& user, const std::string& pw)
{
    // Every field ends with a newline, so comparing the whole output also proves there are no
    // further lines.
    return "name: " + name + "\nurl: " + url + "\nuser: " + user + "\npassword: " + pw + "\n";
}

// An entry as it is written into the peer's database.
struct Site {
    std::string group; // KeePassXC group path below the root, "" for the root
    // An empty user leaves out the -u option, so the peer stores no user name.
    std::string title, url, user, password;
};

// Entries with commas, quotes, a line break (in the notes), non-ASCII, an empty user name, two of one title in
// different groups; then one entry without an address and one moved to the recycle bin.
const std::vector<Site> kSites = {
    {"", "Bank, \"Main\"", "https://a.example/login?x=1,2", "al,\"ice", "se,c\"ret"},
    {"",
     "K\xc3\xbc"
     "che \xe2\x98\x95",
     "https://k\xc3\xbc"
     "che.example/",
     "", "p\xc3\xa4sswort \xe2\x98\x95"},
    {"Work", "Mail", "https://w.example", "bob", "w w"},
    {"", "Dup", "https://d1.example/", "u1", "p1"},
    {"Work", "Dup", "https://d2.example/", "u2", "p2"},
};

// The sites of kSites as orvanta stores them: the second "Dup" numbered.
struct Stored {
    // A site as orvanta should hold it after an import; `name` is what "ls" and "show" use.
    std::string name, url, user, password;
};
// Same order as kSites; the second "Dup" sits in another group in the peer, but here it collides
// by name and gets " (2)", which the import summary counts as "1 renamed".
const std::vector<Stored> kExpected = {
    {"Bank, \"Main\"", "https://a.example/login?x=1,2", "al,\"ice", "se,c\"ret"},
    {"K\xc3\xbc"
     "che \xe2\x98\x95",
     "https://k\xc3\xbc"
     "che.example/",
     "", "p\xc3\xa4sswort \xe2\x98\x95"},
    {"Mail", "https://w.example", "bob", "w w"},
    {"Dup", "https://d1.example/", "u1", "p1"},
    {"Dup (2)", "https://d2.example/", "u2", "p2"},
};

// "Key: value" lines of "keepassxc-cli show".
std::map<std::string, std::string> PeerFields(const std::string& shown)
{
    // Splits the output into lines and maps the text before the first ": " to the rest, so a value
    // holding ": " stays whole; lines without it are skipped, and a repeated key keeps its last
    // value.
    std::map<std::string, std::string> fields;
    for (std::size_t start = 0; start < shown.size();) {
        const std::size_t end = std::min(shown.find('\n', start), shown.size());
        const std::string line = shown.substr(start, end - start);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos)
            fields[line.substr(0, colon)] = line.substr(colon + 2);
        start = end + 1;
    }
    return fields;
}

// Puts the found program's path in front of each argument list, so calls read like the peer's
// command line.
class KeePassXc {
public:
    explicit KeePassXc(std::string program) : program_(std::move(program)) {}

    // `args` is taken by value because the program path is inserted into it.
    Outcome operator()(std::vector<std::string> args, const std::string& input = "") const
    {
        args.insert(args.begin(), program_);
        return RunProgram(args, input);
    }

private:
    std::string program_;
};

// Checks that the vault holds exactly the five kExpected sites; the expected listing is in byte
// order of the names, capitals before lower case; `what` labels failures with the file that was
// imported.
void ExpectSites(const char* what)
{
    EXPECT_EQ(Orvanta({"ls"}).out, "Bank, \"Main\"\nDup\nDup (2)\nK\xc3\xbc"
                                   "che \xe2\x98\x95\nMail\n")
        << what;
    for (const auto& site : kExpected)
        EXPECT_EQ(Orvanta({"show", site.name, "--show-password"}).out,
                  Shown(site.name, site.url, site.user, site.password))
            << what << ": " << site.name;
}

// Builds a database with the peer tool and exports it as CSV and XML, imports the CSV twice, has
// the peer import orvanta's XML, then imports the peer's XML into a fresh vault.
TEST(ForeignFilesTest, RoundTripWithKeePassXc)
{
    const std::string program = KeePassXcCli();
    // A missing tool fails the test instead of skipping it.
    ASSERT_FALSE(program.empty()) << "keepassxc-cli is not installed (scripts/deps.sh installs it)";
    const KeePassXc keepassxc(program);
    // db-create and the peer's import get it twice; each add gets it followed by the entry's
    // password.
    const std::string unlock = kDatabasePassword + "\n";
    std::string csv, xml;
    {
        CliVault vault(kMasterKey);
        vault.Start();
        // Logon needs the block holder that Start() launched.
        ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);

        // The peer's own database and its own exports.
        const std::string database = vault.File("peer.kdbx");
        ASSERT_EQ(keepassxc({"db-create", "-q", "-p", "-t", "100", database}, unlock + unlock).code, 0);
        ASSERT_EQ(keepassxc({"mkdir", "-q", database, "Work"}, unlock).code, 0);
        for (const auto& site : kSites) {
            // Every entry gets the same notes, with a line break, a comma and quotes, so the
            // exports must quote them; the notes are never compared afterwards.
            std::vector<std::string> args = {"add", "-q", "-p", "--url", site.url, "--notes", "line 1\nline, \"2\""};
            if (!site.user.empty())
                args.insert(args.end(), {"-u", site.user});
            // Entries in a group are named "group/title", which lets both "Dup" entries exist in
            // the peer.
            args.insert(args.end(), {database, site.group.empty() ? site.title : site.group + "/" + site.title});
            ASSERT_EQ(keepassxc(args, unlock + site.password + "\n").code, 0) << site.title;
        }
        // This entry has no address and must be skipped with the reason "no address".
        ASSERT_EQ(keepassxc({"add", "-q", "-p", database, "No address"}, unlock + "pw\n").code, 0);
        ASSERT_EQ(
            keepassxc({"add", "-q", "-p", "--url", "https://gone.example/", database, "Gone"}, unlock + "gone\n").code,
            0);
        // The export still holds this entry, now in the bin; 7 entries in all, of which 5 are
        // imported and 2 skipped.
        ASSERT_EQ(keepassxc({"rm", "-q", database, "Gone"}, unlock).code, 0); // into the recycle bin
        const Outcome csvExport = keepassxc({"export", "-q", "-f", "csv", database}, unlock);
        const Outcome xmlExport = keepassxc({"export", "-q", "-f", "xml", database}, unlock);
        ASSERT_EQ(csvExport.code, 0) << csvExport.err;
        ASSERT_EQ(xmlExport.code, 0) << xmlExport.err;
        csv = csvExport.out;
        xml = xmlExport.out;
        // Makes sure the recycle-bin skip really occurs in the file the import reads.
        ASSERT_NE(csv.find("Recycle Bin"), std::string::npos) << "the bin's entry is in the export";

        WriteFile(vault.File("peer.csv"), csv);
        const Outcome imported = Orvanta({"import", vault.File("peer.csv")});
        EXPECT_EQ(imported.code, 0) << imported.err;
        // Only the start of the skip list is matched here; the two reasons are each checked on
        // their own below.
        EXPECT_NE(imported.err.find("imported 5 sites from " + vault.File("peer.csv") +
                                    " (KeePassXC CSV), 0 already there, 1 renamed, skipped 2 ("),
                  std::string::npos)
            << imported.err;
        EXPECT_NE(imported.err.find(": no address"), std::string::npos) << imported.err;
        EXPECT_NE(imported.err.find(": in the recycle bin"), std::string::npos) << imported.err;
        ExpectSites("from the KeePassXC CSV");
        // A second import of the same file finds all 5 sites already there and adds or renames
        // nothing.
        const Outcome again = Orvanta({"import", vault.File("peer.csv")});
        EXPECT_NE(again.err.find("imported 0 sites from " + vault.File("peer.csv") +
                                 " (KeePassXC CSV), 5 already "
                                 "there, 0 renamed"),
                  std::string::npos)
            << again.err;

        // Our KeePass XML, imported by the peer into a new database.
        const std::string ours = vault.File("ours.xml");
        // There is no terminal to ask at, so the flag must give the consent to a file of readable
        // passwords.
        const Outcome exported = Orvanta({"export", "--format", "keepass-xml", "--confirm-plaintext", ours});
        ASSERT_EQ(exported.code, 0) << exported.err;
        EXPECT_NE(exported.err.find("exported 5 sites to " + ours + " (KeePass XML)"), std::string::npos)
            << exported.err;
        struct stat info {};
        ASSERT_EQ(stat(ours.c_str(), &info), 0);
        // The export holds passwords in the clear, so only its owner may read or write it.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const std::string theirs = vault.File("theirs.kdbx");
        const Outcome peerImport = keepassxc({"import", "-q", "-p", "-t", "100", ours, theirs}, unlock + unlock);
        ASSERT_EQ(peerImport.code, 0) << peerImport.err;
        for (const auto& site : kExpected) {
            // "-s" has the peer print the password as well, which the Password check below needs.
            const Outcome peerShow = keepassxc({"show", "-q", "-s", theirs, site.name}, unlock);
            EXPECT_EQ(peerShow.code, 0) << site.name << ": " << peerShow.err;
            auto fields = PeerFields(peerShow.out);
            // The title carries orvanta's " (2)" suffix, so the rename survives the round trip.
            EXPECT_EQ(fields["Title"], site.name);
            EXPECT_EQ(fields["UserName"], site.user) << site.name;
            EXPECT_EQ(fields["Password"], site.password) << site.name;
            EXPECT_EQ(fields["URL"], site.url) << site.name;
        }
    }
    // The peer's XML export into a fresh vault gives the same sites.
    CliVault fresh(kMasterKey);
    fresh.Start();
    ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
    WriteFile(fresh.File("peer.xml"), xml);
    // Only the count and format are checked; the bin entry and the one without an address are not
    // among the 5.
    const Outcome imported = Orvanta({"import", fresh.File("peer.xml")});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_NE(imported.err.find("imported 5 sites from " + fresh.File("peer.xml") + " (KeePass XML)"),
              std::string::npos)
        << imported.err;
    ExpectSites("from the KeePass XML");
}

// Fixture files are read from the source tree, not copied into the temporary home.
std::string Fixture(const std::string& name)
{
    return std::string(ORVANTA_SOURCE_DIR) + "/tests/core/foreign/" + name;
}

// Imports browser and Bitwarden fixtures and edge-case files, checks exit codes and summaries,
// exports with and without consent, re-imports into a second vault, and exports a damaged site.
TEST(ForeignFilesTest, BrowserAndBitwardenFilesThroughTheTool)
{
    CliVault vault(kMasterKey);
    vault.Start();
    ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "abcdefgh\n").code, 0);
    const std::string huge = vault.File("huge.csv");
    // The first row's 300000-character password is refused alone, while the file stays under the
    // size limit and its second row is imported.
    WriteFile(huge, "name,url,username,password\nhuge,https://huge.example/,u," + std::string(300000, 'p') +
                        "\nsmall,https://small.example/,u,p\n");
    // Over the size limit, and a FIFO that nobody writes to: refused without reading (and without waiting).
    const std::string tooLarge = vault.File("too-large.csv");
    // 33u << 20 is 34,603,008 bytes, just over the 32 MB the expected message names.
    WriteFile(tooLarge, "name,url,username,password\n" + std::string(33u << 20, 'x') + "\n");
    const std::string fifo = vault.File("fifo.csv");
    // Nothing ever writes to this FIFO, so an open or read that blocked would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file;
        int code;
        std::string summary; // standard error holds this
    };
    // The cases run in order against one vault, so each sees the sites of those before it: the
    // Bitwarden CSV's "1 already there" depends on the Bitwarden JSON coming first.
    const std::vector<Case> cases = {
        {Fixture("chromium.csv"), 0,
         "imported 4 sites from " + Fixture("chromium.csv") +
             " (Chromium CSV), 0 already there, 1 renamed, skipped 1 (row 5: no password)"},
        {Fixture("firefox.csv"), 0,
         "imported 2 sites from " + Fixture("firefox.csv") +
             " (Firefox CSV), 0 already there, 0 renamed, skipped 1 (row 4: no address)"},
        {Fixture("bitwarden.json"), 0,
         "(Bitwarden JSON), 0 already there, 0 renamed, skipped 5 (items 2, 3, 4, 7: not a login; item 6: no "
         "address)"},
        // Its "Git" login has the name, address and user name of the JSON's: already there.
        {Fixture("bitwarden.csv"), 0,
         "imported 1 sites from " + Fixture("bitwarden.csv") +
             " (Bitwarden CSV), 1 already there, 0 renamed, skipped 2 (rows 3, 4: not a login)"},
        {Fixture("truncated.csv"), 0,
         "imported 1 sites from " + Fixture("truncated.csv") +
             " (Chromium CSV), 0 already there, 0 renamed, skipped 1 (row 3: cut off "
             "by the end of the file)"},
        {huge, 0,
         "imported 1 sites from " + huge +
             " (Chromium CSV), 0 already there, 0 renamed, skipped 1 (row 2: user name or password too long)"},
        {Fixture("bitwarden-encrypted.json"), 1, "is an encrypted Bitwarden JSON export"},
        {Fixture("truncated.json"), 1, "looks like a Bitwarden JSON file but is damaged or incomplete"},
        {Fixture("truncated.xml"), 1, "looks like a KeePass XML file but is damaged or incomplete"},
        {tooLarge, 1, tooLarge + " is larger than 32 MB; nothing imported"},
        {fifo, 1, "cannot read " + fifo},
    };
    // Each summary needs only to appear somewhere in standard error.
    for (const auto& c : cases) {
        const Outcome run = Orvanta({"import", c.file});
        EXPECT_EQ(run.code, c.code) << c.file << ": " << run.err;
        EXPECT_NE(run.err.find(c.summary), std::string::npos) << c.file << ": " << run.err;
        // No case's standard error may contain the text "pw5".
        EXPECT_EQ(run.err.find("pw5"), std::string::npos) << "no password is shown";
    }
    // Tab-separated name, address and user of every site the successful cases added, 11 lines in
    // all; kept to compare with the second vault.
    const std::string listing = Orvanta({"ls", "-l"}).out;
    EXPECT_EQ(listing, "Git\thttps://git.example/login\tgina\n"
                       "K\xc3\xbc"
                       "che \xe2\x98\x95\thttps://k\xc3\xbc"
                       "che.example/\t  spaced  \n"
                       "No user\thttps://nouser.example/\t\n"
                       "bank.example\thttps://bank.example/login\tann, jr\n"
                       "bank.example (2)\thttps://bank.example/other\tbob\n"
                       "first\thttps://first.example/\tu1\n"
                       "intranet.example\thttp://intranet.example:8080\t\n"
                       "nameless.example\thttps://nameless.example:8443/in?a=1\tcarl\n"
                       "noname.example\thttps://noname.example/\thank\n"
                       "small\thttps://small.example/\tu\n"
                       "www.shop.example\thttps://www.shop.example\teve@example.org\n");
    // The quote and the comma stay part of the stored password.
    EXPECT_EQ(Orvanta({"show", "bank.example", "--show-password"}).out,
              Shown("bank.example", "https://bank.example/login", "ann, jr", "p\"w,1"));

    // Without a terminal to ask at, only the flag agrees to a file of readable passwords.
    const std::string csv = vault.File("out.csv");
    // Without the flag and with no terminal the export is refused, exits with 1 and creates no
    // file.
    const Outcome refused = Orvanta({"export", "--format", "chromium-csv", csv});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("nothing written"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(csv));
    // The "html" format also exits with 1; only its exit code is checked.
    EXPECT_EQ(Orvanta({"export", "--format", "html", csv}).code, 1);
    // At a terminal (script(1) gives the tool one), the question is asked and only "y" agrees.
    const std::string asked = vault.File("asked.xml");
    // script runs the command on a pseudo-terminal and discards its typescript into /dev/null; -e
    // passes on the command's exit code, and the quotes keep the path as one shell word.
    const std::vector<std::string> atTerminal = {
        "/usr/bin/script", "-qec", kProgram + " export --format keepass-xml '" + asked + "'", "/dev/null"};
    // The question shows up in `out` because script copies the terminal's output there.
    const Outcome declined = RunProgram(atTerminal, "n\n");
    EXPECT_NE(declined.out.find("will hold every password in the clear"), std::string::npos) << declined.out;
    EXPECT_NE(declined.code, 0);
    EXPECT_FALSE(fs::exists(asked));
    const Outcome agreed = RunProgram(atTerminal, "y\n");
    EXPECT_EQ(agreed.code, 0) << agreed.out;
    EXPECT_TRUE(fs::exists(asked));
    // 11 sites, the same count as the listing above.
    const Outcome exported = Orvanta({"export", "--format", "chromium-csv", "--confirm-plaintext", csv});
    EXPECT_EQ(exported.code, 0) << exported.err;
    EXPECT_NE(exported.err.find("exported 11 sites to " + csv + " (Chromium CSV)"), std::string::npos) << exported.err;
    const std::string written = ReadFile(csv);
    // The header ends in CRLF and has a note column; every row is quoted with quotes doubled, so
    // p"w,1 becomes "p""w,1", and the empty note comes last.
    EXPECT_EQ(written.substr(0, written.find('\n') + 1), "name,url,username,password,note\r\n");
    EXPECT_NE(written.find("\"bank.example\",\"https://bank.example/login\",\"ann, jr\",\"p\"\"w,1\",\r\n"),
              std::string::npos)
        << written;

    // Into another vault, the same sites.
    vault.Stop();
    CliVault other(u"another master key");
    other.Start();
    ASSERT_EQ(Orvanta({"logon", "--password-stdin"}, "another master key\n").code, 0);
    // The second vault has a different master key, yet its listing must be identical, so names,
    // addresses and users survive the CSV round trip.
    WriteFile(other.File("in.csv"), written);
    EXPECT_EQ(Orvanta({"import", other.File("in.csv")}).code, 0);
    EXPECT_EQ(Orvanta({"ls", "-l"}).out, listing);

    // A site whose value cannot be decrypted is left out of an export, counted, and the exit code says so.
    {
        sqlite3x::DbConnection db;
        // The vault file is opened directly, and the scope closes it before orvanta runs again.
        db.Open(platform::FromNative(other.File("home/Documents/Orvanta/Orvanta.dbx")));
        // Replaces the stored value of "small" with one that cannot be decrypted.
        db.Execute("update Ledger set SSO_VALUE='AAAA' where SSO_NAME='small';");
    }
    const Outcome damaged =
        Orvanta({"export", "--format", "keepass-xml", "--confirm-plaintext", other.File("out.xml")});
    // Exit code 2 marks an export that left sites out, apart from the refusals that exit with 1.
    EXPECT_EQ(damaged.code, 2);
    EXPECT_NE(damaged.err.find("exported 10 sites to " + other.File("out.xml") +
                               " (KeePass XML); left out 1 that cannot be decrypted"),
              std::string::npos)
        << damaged.err;
    // The damaged site is absent from the file, so 10 of the 11 sites were written.
    EXPECT_EQ(ReadFile(other.File("out.xml")).find("small.example"), std::string::npos);
}

} // namespace
