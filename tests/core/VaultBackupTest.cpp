/*
 * Tests exporting a vault's sites to a UTF-16 backup of comma-joined quoted rows under a fixed
 * four-field header, and importing such a file back. Each test builds a Vault, which gives a
 * temporary HOME and publishes a session key, fills the site table through SiteTable, then calls
 * VaultBackup::Export or Import and checks the Result counters, the message Describe makes of it,
 * the rows left in the Ledger table and the .url shortcuts in the favorites folder. Failures are
 * forced with raw SQL, a trigger, a file-size limit, a cleared session key and, in a child
 * process, a tiny file system over the shortcut folder.
 */
#include "core/VaultBackup.h"

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include "core/Base64.h"
#include "core/DbCommand.h"
#include "core/Favorite.h"
#include "core/FieldList.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

namespace fs = std::filesystem;
using sqlite3x::DbConnection;
using testing_support::ReadFile;
using testing_support::WriteFile;
using VaultBackup::Outcome;

// Two different 16-byte session keys; the round trip exports under one and imports under the
// other.
const std::uint8_t kKeyA[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const std::uint8_t kKeyB[16] = {0xf0, 0xe1, 0xd2, 0xc3, 0xb4, 0xa5, 0x96, 0x87,
                                0x78, 0x69, 0x5a, 0x4b, 0x3c, 0x2d, 0x1e, 0x0f};

// Gives text as the backup file holds it: each UTF-16 code unit as two bytes, low byte first, so a
// character outside the basic plane becomes its two surrogate units, four bytes.
std::string Utf16(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// The value the export would write for a list; the expectation fails the test if the table gives
// none, and an empty value is returned so the caller can go on.
std::u16string PlainValue(const FieldList& list)
{
    const auto value = SiteTable::PlainValueOf(list);
    EXPECT_TRUE(value);
    return value.value_or(u"");
}

FieldList Login(const std::u16string& user, const std::u16string& password)
{
    return {u"text", u"user", user, u"password", u"pass", password};
}

// A backup data row as the export writes it.
std::u16string Row(const std::u16string& name, const std::u16string& url, const FieldList& list)
{
    // AUTO is "1" in every row built here, and each row ends in CR LF like the header.
    return DelimitedSheet::JoinRow({name, url, u"1", PlainValue(list)}, u",") + u"\r\n";
}

// The first row an import requires: these four names in upper case. The table below shows other
// letters or only three names give NotABackup, while names after VALUE are allowed.
const std::u16string kHeaderRow = u"\"SSONAME\",\"URL\",\"AUTO\",\"VALUE\"\r\n";

// One user's vault: a temporary HOME, a session block held here, a session key published.
class Vault {
public:
    // home_ and block_ are built before this body, in declaration order, so favorites_ is read
    // only once the temporary HOME exists, and the key is published while the session block is
    // held.
    explicit Vault(const std::uint8_t* key)
    {
        EXPECT_TRUE(block_);
        EXPECT_TRUE(SessionKeyMapping::Publish(key));
        favorites_ = *platform::FavoritesFolder() + platform::kPathSeparator;
    }
    ~Vault() { SetShortcutRoot(u""); }

    // A SiteTable of its own per call, opened here, so each insert is in the vault before any
    // later read.
    void Insert(const std::u16string& name, const std::u16string& url, const FieldList& list)
    {
        SiteTable table;
        table.Open();
        EXPECT_TRUE(table.InsertEntry(name, url, u"1", list));
    }

    // name -> (url, autoSend, decrypted field list), read the way the editor reads them
    std::map<std::u16string, std::tuple<std::u16string, std::u16string, FieldList>> Entries()
    {
        // The export value is base64 of the encoded list; it is decoded into a 2048-byte buffer,
        // and a list that fails to decode compares as an empty list, so a damaged entry shows up
        // as a difference.
        std::map<std::u16string, std::tuple<std::u16string, std::u16string, FieldList>> entries;
        SiteTable table;
        table.Open();
        table.Load(favorites_);
        for (std::size_t i = 0; i < table.Count(); ++i) {
            std::u16string name, url, autoSend, value;
            EXPECT_TRUE(table.GetExportEntry(static_cast<int>(i), name, url, autoSend, value));
            std::array<std::uint8_t, 2048> bytes{};
            std::size_t length = 0;
            EXPECT_TRUE(Base64Decode(platform::ToAnsi(value), bytes.data(), bytes.size(), length));
            entries[name] = {url, autoSend, DecodeFieldList(bytes.data(), length).value_or(FieldList{})};
        }
        return entries;
    }

    // The site table's rows; 0 while the table was never made (an import refused before the vault was opened).
    int Rows()
    {
        DbConnection db;
        db.Open(platform::FromNative(home_.VaultFile()));
        if (db.QueryInt("select count(*) from sqlite_master where type='table' and name='Ledger';") == 0)
            return 0;
        return db.QueryInt("select count(*) from Ledger;");
    }
    // Raw SQL on the vault file, used to damage, empty or guard rows without going through
    // SiteTable.
    void Sql(const std::string& sql)
    {
        DbConnection db;
        db.Open(platform::FromNative(home_.VaultFile()));
        db.Execute(sql);
    }

    // A new SiteTable that is not opened here, so opening the vault, and any refusal before it, is
    // left to Export; Import below is handed one the same way.
    VaultBackup::Result Export(const std::string& path)
    {
        SiteTable table;
        return VaultBackup::Export(table, platform::FromNative(path), favorites_);
    }
    VaultBackup::Result Import(const std::string& path)
    {
        SiteTable table;
        return VaultBackup::Import(table, platform::FromNative(path), favorites_);
    }

    std::string File(const std::string& name) const { return home_.Root() + "/" + name; }
    // The Orvanta folder inside favorites; Shortcut is the .url file each stored site is expected
    // to get there.
    std::string ShortcutFolder() const { return platform::ToNative(favorites_) + "Orvanta"; }
    std::string Shortcut(const std::string& name) const
    {
        return platform::ToNative(favorites_) + "Orvanta/" + name + ".url";
    }

private:
    testing_support::TempHome home_;
    // Created during member initialisation, after home_; the constructor only checks it.
    SessionKeyMapping::Handle block_ = SessionKeyMapping::Create();
    std::u16string favorites_;
};

TEST(VaultBackupTest, RoundTripIntoAVaultWithAnotherKeyKeepsEverySite)
{
    std::string backup;
    std::map<std::u16string, std::tuple<std::u16string, std::u16string, FieldList>> before;
    {
        Vault a(kKeyA);
        // The values hold a quote and a comma, a name holds ", " and a password a character
        // outside the basic plane, so the round trip covers every character the format must pass
        // through.
        a.Insert(u"alpha", u"https://a.example/login?x=1", Login(u"ann", u"p\"w,1"));
        a.Insert(u"Zeta", u"https://z.example/", Login(u"zed, jr", u"\U0001F600 secret"));
        a.Insert(u"\u00dcber \u4e2d", u"https://u.example/", {u"text", u"mail", u"u@example.org"});
        // An empty URL and an empty name and value inside the list must survive as they are.
        a.Insert(u"empty items", u"", {u"text", u"", u"", u"password", u"pw", u"x"});
        before = a.Entries();
        ASSERT_EQ(before.size(), 4u);
        const auto result = a.Export(a.File("all.orva"));
        ASSERT_EQ(result.outcome, Outcome::Done);
        EXPECT_EQ(result.written, 4u);
        EXPECT_EQ(VaultBackup::Describe(VaultBackup::Direction::Export, result).text, u"Export data successful ");
        backup = ReadFile(a.File("all.orva"));
        struct stat info {};
        ASSERT_EQ(stat(a.File("all.orva").c_str(), &info), 0);
        // The backup holds plain values, so it is expected to be readable by its owner only.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // Upper case sorts before lower case, by UTF-16 code units.
    EXPECT_LT(backup.find(Utf16(u"\"Zeta\"")), backup.find(Utf16(u"\"alpha\"")));

    // Key B differs from key A, so matching entries after import show the rows were rebuilt from
    // the file's plain values, not copied as stored.
    Vault b(kKeyB);
    WriteFile(b.File("all.orva"), backup);
    const auto result = b.Import(b.File("all.orva"));
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.written, 4u);
    EXPECT_EQ(VaultBackup::Describe(VaultBackup::Direction::Import, result).text, u"Import data successful ");
    EXPECT_EQ(b.Entries(), before);
    EXPECT_TRUE(fs::exists(b.Shortcut("Zeta")));

    // A second import adds nothing; the same vault exports the same bytes.
    const auto again = b.Import(b.File("all.orva"));
    // A second import stores none of the four names already present: written 0, skipped 4, and the
    // row count stays 4.
    EXPECT_EQ(again.outcome, Outcome::Done);
    EXPECT_EQ(again.written, 0u);
    EXPECT_EQ(again.skipped, 4u);
    EXPECT_EQ(b.Rows(), 4);
    ASSERT_EQ(b.Export(b.File("again.orva")).outcome, Outcome::Done);
    // The re-export is byte for byte the first file, so row order and encoding do not depend on
    // which key wrote the vault.
    EXPECT_EQ(ReadFile(b.File("again.orva")), backup);
}

TEST(VaultBackupTest, EmptyVaultExportsTheHeaderAlone)
{
    Vault v(kKeyA);
    ASSERT_EQ(v.Export(v.File("e.orva")).outcome, Outcome::Done);
    EXPECT_EQ(ReadFile(v.File("e.orva")), Utf16(kHeaderRow));
    // 32 code units of header at two bytes each make 64 bytes, so nothing else, not even a
    // byte-order mark, is written.
    EXPECT_EQ(ReadFile(v.File("e.orva")).size(), 64u);
}

TEST(VaultBackupTest, DamagedEntryIsLeftOutAndTheRestExported)
{
    Vault v(kKeyA);
    v.Insert(u"a", u"https://a/", Login(u"1", u"1"));
    v.Insert(u"b", u"https://b/", Login(u"2", u"2"));
    v.Insert(u"c", u"https://c/", Login(u"3", u"3"));
    // Overwrites b's stored value with text that does not decrypt under the vault key; export then
    // writes a and c, counts b as left out and warns.
    v.Sql("update Ledger set SSO_VALUE='bm90IGNpcGhlcnRleHQ=' where SSO_NAME='b';");
    const auto result = v.Export(v.File("d.orva"));
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.written, 2u);
    EXPECT_EQ(result.leftOut, 1u);
    const auto message = VaultBackup::Describe(VaultBackup::Direction::Export, result);
    EXPECT_TRUE(message.warning);
    EXPECT_NE(message.text.find(u"1 entries could not be decrypted"), std::u16string::npos);
    const std::string file = ReadFile(v.File("d.orva"));
    EXPECT_NE(file.find(Utf16(u"\"c\"")), std::string::npos);
    EXPECT_EQ(file.find(Utf16(u"\"b\"")), std::string::npos);
}

// The format has no quoting: an entry whose text would read back as other rows or other values is left out of
// the export, and the file written restores exactly the entries it holds.
TEST(VaultBackupTest, EntriesTheFormatCannotCarryAreLeftOutAndTheFileRestores)
{
    Vault v(kKeyA);
    const FieldList l = Login(u"u", u"p");
    v.Insert(u"plain", u"https://p/", l);
    v.Insert(u"quoted \"name\", fine", u"https://q/?a=\"1\",b", l);
    v.Insert(u"x\",\"y", u"https://x/", l);                                   // the separator between quotes
    v.Insert(u"crlf", u"https://c/\r\n\"z\",\"https://z/\",\"0\",\"AAAA", l); // a row end
    v.Insert(u"tail", u"https://t/\",\"0\",\"AAAA", l);                       // reads as other values
    v.Insert(u",", u"https://comma/", l);                                     // read as a boundary
    v.Insert(u"lone cr", u"https://r/\rx", l);                                // no row end: carried
    const auto before = v.Entries();

    const auto result = v.Export(v.File("x.orva"));
    ASSERT_EQ(result.outcome, Outcome::Done);
    // Three are written: plain, the quoted name whose quotes and comma never form the
    // quote-comma-quote separator, and the lone CR; the other four count both as left out and as
    // unfit.
    EXPECT_EQ(result.written, 3u);
    EXPECT_EQ(result.leftOut, 4u);
    EXPECT_EQ(result.unfit, 4u);
    const auto message = VaultBackup::Describe(VaultBackup::Direction::Export, result);
    EXPECT_TRUE(message.warning);
    EXPECT_NE(message.text.find(u"4 entries hold a line break or \",\""), std::u16string::npos)
        << platform::ToAnsi(message.text);

    // Empties the table so the import shows exactly what the file carries.
    v.Sql("delete from Ledger;");
    const auto imported = v.Import(v.File("x.orva"));
    EXPECT_EQ(imported.outcome, Outcome::Done);
    EXPECT_EQ(imported.written, 3u);
    EXPECT_EQ(imported.leftOut, 0u);
    auto expected = before;
    for (const auto* gone : {u"x\",\"y", u"crlf", u"tail", u","})
        expected.erase(gone);
    EXPECT_EQ(v.Entries(), expected);
}

// A value that decodes but is no field list is refused like any invalid row; the rows around it are stored.
TEST(VaultBackupTest, AValueThatIsNoFieldListIsLeftOutOfTheImport)
{
    Vault v(kKeyA);
    const FieldList l = Login(u"u", u"p");
    // Between two proper rows sits one whose value "AAAA" decodes as base64 yet gives no field
    // list.
    WriteFile(v.File("i.orva"), Utf16(kHeaderRow + Row(u"a", u"https://a/", l) +
                                      DelimitedSheet::JoinRow({u"zeros", u"https://z/", u"0", u"AAAA"}, u",") +
                                      u"\r\n" + Row(u"b", u"https://b/", l)));
    const auto result = v.Import(v.File("i.orva"));
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.written, 2u);
    EXPECT_EQ(result.leftOut, 1u);
    EXPECT_EQ(v.Rows(), 2);
    // Nothing is left out of a fresh export, so both rows stored by the import decrypt.
    EXPECT_EQ(v.Export(v.File("again.orva")).leftOut, 0u);
}

// In a mount namespace of its own (a user namespace too when not root), a small file system in place of the
// shortcut folder; false when the system allows neither.
bool MountSmallShortcutFolder(const std::string& folder)
{
    // Read before unshare, since in a new user namespace the ids stay unmapped until the map files
    // are written.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Root can take a mount namespace alone; otherwise a user namespace comes first, in which this
    // process maps its own uid and gid to themselves, with setgroups denied before the gid map as
    // the kernel requires.
    if (::unshare(CLONE_NEWNS) != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        WriteFile("/proc/self/setgroups", "deny");
        WriteFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
        WriteFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    }
    fs::create_directories(folder);
    // Two pages: two shortcut files fit, every later one finds the disk full.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k") == 0;
}

// A full disk under the shortcut folder: the rows are stored, every shortcut that could not be written is removed
// again (no empty files are left), and the result counts them and says so.
TEST(VaultBackupTest, ShortcutsAFullDiskRefusesAreRemovedAndCounted)
{
    Vault v(kKeyA);
    const FieldList l = Login(u"u", u"p");
    std::u16string file = kHeaderRow;
    // Forty rows, far more shortcuts than the small file system holds.
    constexpr int kRows = 40;
    for (int i = 0; i < kRows; ++i)
        file += Row(u"site" + platform::FromAnsi(std::to_string(i)), u"https://s.example/", l);
    WriteFile(v.File("i.orva"), Utf16(file));

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    // The namespace and mount change the process itself, so they run in a child that reports six
    // numbers through the pipe and leaves with _exit; exit code 77 means no namespace could be
    // had.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        if (!MountSmallShortcutFolder(v.ShortcutFolder()))
            ::_exit(77);
        const auto result = v.Import(v.File("i.orva"));
        std::size_t files = 0, empty = 0;
        for (const auto& entry : fs::directory_iterator(v.ShortcutFolder())) {
            ++files;
            empty += fs::file_size(entry.path()) == 0 ? 1 : 0;
        }
        // Order: outcome, rows written, shortcuts that failed, files left, empty files, and 1 if
        // Describe warns.
        const std::size_t numbers[] = {static_cast<std::size_t>(result.outcome),
                                       result.written,
                                       result.shortcutsFailed,
                                       files,
                                       empty,
                                       VaultBackup::Describe(VaultBackup::Direction::Import, result).warning ? 1u : 0u};
        [[maybe_unused]] const auto written = ::write(report[1], numbers, sizeof numbers);
        ::_exit(0);
    }
    ::close(report[1]);
    std::size_t numbers[6] = {};
    const auto got = ::read(report[0], numbers, sizeof numbers);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no mount namespace for a small file system here";
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof numbers));
    EXPECT_EQ(numbers[0], static_cast<std::size_t>(Outcome::Done));
    EXPECT_EQ(numbers[1], static_cast<std::size_t>(kRows)) << "every row is stored";
    EXPECT_EQ(numbers[4], 0u) << "no empty shortcut file is left";
    EXPECT_GT(numbers[2], 0u) << "the disk was full";
    // Every row either has its file on disk or is counted as failed: e.g. 2 files and 38 failures
    // make the 40 rows.
    EXPECT_EQ(numbers[2] + numbers[3], static_cast<std::size_t>(kRows)) << "each shortcut written or counted";
    EXPECT_EQ(numbers[5], 1u) << "the message warns";
    // The vault file lies outside the mounted folder, so the parent sees the rows the child
    // stored.
    EXPECT_EQ(v.Rows(), kRows);
}

TEST(VaultBackupTest, FailedExportLeavesTheOldBackupWhole)
{
    Vault v(kKeyA);
    // Twenty rows make the export far larger than the 512-byte limit set below.
    for (int i = 0; i < 20; ++i)
        v.Insert(u"site" + platform::FromAnsi(std::to_string(i)), u"https://s/", Login(u"user", u"password"));
    const std::string path = v.File("old.orva");
    const std::string old = Utf16(kHeaderRow) + Utf16(Row(u"kept", u"https://k/", Login(u"k", u"k")));
    WriteFile(path, old);

    // Writes beyond 512 bytes fail (EFBIG) while the limit holds: a full disk for this process.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ turns a write past the limit into a failed call; left alone, the signal
    // would end the test process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const auto result = v.Export(path);
    // The limit and handler are restored before any check or file read that follows, so nothing
    // else runs under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.outcome, Outcome::WriteFailed);
    EXPECT_EQ(result.written, 0u);
    EXPECT_TRUE(VaultBackup::Describe(VaultBackup::Direction::Export, result).warning);
    EXPECT_EQ(ReadFile(path), old);
    // No temporary file whose name starts with ".orvanta-" is left beside the backup.
    for (const auto& entry : fs::directory_iterator(v.File("")))
        EXPECT_EQ(entry.path().filename().string().rfind(".orvanta-", 0), std::string::npos) << entry.path();

    // A path in a folder that does not exist fails the same way.
    EXPECT_EQ(v.Export(v.File("no-such-folder/new.orva")).outcome, Outcome::WriteFailed);
}

// badRow is the number of the refused row counting the header as row 1; stored lists the names
// that should be in the vault afterwards.
struct ImportCase {
    const char* what;
    std::u16string file;
    Outcome outcome;
    std::size_t written, skipped, badRow;
    std::vector<std::u16string> stored; // names in the vault afterwards
};

TEST(VaultBackupTest, ImportRowsTable)
{
    const FieldList l = Login(u"u", u"p");
    const std::u16string a = Row(u"a", u"https://a/", l), b = Row(u"b", u"https://b/", l);
    // In the short-row case the header is row 1, a is row 2 and the two-field row is row 3, so
    // badRow is 3; a stays stored and b after it is not.
    const ImportCase cases[] = {
        {"empty last line is no row", kHeaderRow + a + b + u"\r\n", Outcome::Done, 2, 0, 0, {u"a", u"b"}},
        {"empty lines among rows are passed over",
         kHeaderRow + a + u"\r\n\r\n" + b,
         Outcome::Done,
         2,
         0,
         0,
         {u"a", u"b"}},
        {"short row stops with its number", kHeaderRow + a + u"\"x\",\"y\"\r\n" + b, Outcome::BadRow, 1, 0, 3, {u"a"}},
        {"header-less file is not a backup", a + b, Outcome::NotABackup, 0, 0, 0, {}},
        {"another program's list is not a backup",
         u"\"name\",\"url\",\"username\",\"password\"\r\n" + a,
         Outcome::NotABackup,
         0,
         0,
         0,
         {}},
        {"a header in other letters is not the header",
         u"\"ssoname\",\"url\",\"auto\",\"value\"\r\n" + a,
         Outcome::NotABackup,
         0,
         0,
         0,
         {}},
        {"three header fields are not the header",
         u"\"SSONAME\",\"URL\",\"AUTO\"\r\n" + a,
         Outcome::NotABackup,
         0,
         0,
         0,
         {}},
        {"header fields after the fourth are ignored",
         u"\"SSONAME\",\"URL\",\"AUTO\",\"VALUE\",\"NOTE\"\r\n" + a,
         Outcome::Done,
         1,
         0,
         0,
         {u"a"}},
        {"the header alone imports nothing", kHeaderRow, Outcome::Done, 0, 0, 0, {}},
        {"name twice in a file is stored twice", kHeaderRow + a + a, Outcome::Done, 2, 0, 0, {u"a", u"a"}},
        {"fields after the fourth are ignored",
         kHeaderRow + DelimitedSheet::JoinRow({u"c", u"https://c/", u"0", PlainValue(l), u"extra"}, u","),
         Outcome::Done,
         1,
         0,
         0,
         {u"c"}},
        {"empty file is not a backup", u"", Outcome::NotABackup, 0, 0, 0, {}},
    };
    // A new Vault per case, so each file goes into an empty table; the name-twice case shows
    // duplicates within one file are both stored, unlike a re-import of names already present,
    // which skips them.
    for (const auto& c : cases) {
        Vault v(kKeyA);
        WriteFile(v.File("i.orva"), Utf16(c.file));
        const auto result = v.Import(v.File("i.orva"));
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(result.written, c.written) << c.what;
        EXPECT_EQ(result.skipped, c.skipped) << c.what;
        EXPECT_EQ(result.badRow, c.badRow) << c.what;
        EXPECT_EQ(v.Rows(), static_cast<int>(c.stored.size())) << c.what;
        // Each stored name is expected to have its shortcut.
        for (const auto& name : c.stored)
            EXPECT_TRUE(fs::exists(v.Shortcut(platform::ToNative(name)))) << c.what;
    }
}

// A file of another program must not pass for an empty backup: it is refused with a warning, before the vault
// (and the shortcut folder) is touched.
TEST(VaultBackupTest, AFileThatIsNotABackupIsRefusedUntouched)
{
    Vault v(kKeyA);
    // Plain UTF-8 with another program's header, so its first row cannot be the UTF-16 header.
    const std::string utf8 = "url,username,password\nhttps://a.example/,ann,secret\n";
    WriteFile(v.File("other.csv"), utf8);
    const auto result = v.Import(v.File("other.csv"));
    EXPECT_EQ(result.outcome, Outcome::NotABackup);
    EXPECT_FALSE(result.Succeeded());
    // 0 here means the Ledger table was not even created.
    EXPECT_EQ(v.Rows(), 0);
    const auto message = VaultBackup::Describe(VaultBackup::Direction::Import, result);
    EXPECT_TRUE(message.warning);
    EXPECT_EQ(message.text, u"This file is not an Orvanta backup: its first row is not "
                            u"\"SSONAME\",\"URL\",\"AUTO\",\"VALUE\". Nothing was imported.");
}

TEST(VaultBackupTest, BadRowMessageNamesTheRow)
{
    VaultBackup::Result result;
    result.outcome = Outcome::BadRow;
    result.badRow = 7;
    const auto text = VaultBackup::Describe(VaultBackup::Direction::Import, result).text;
    // rfind with position 0 returns 0 only when the text begins with that sentence.
    EXPECT_EQ(text.rfind(u"An invalid argument was encountered.", 0), 0u);
    EXPECT_NE(text.find(u"Row 7 "), std::u16string::npos);
}

TEST(VaultBackupTest, AddressWithLineBreakIsStoredWithoutShortcut)
{
    Vault v(kKeyA);
    const FieldList l = Login(u"u", u"p");
    // Two addresses hold a line break, CR in one and LF in the other, next to one plain address.
    WriteFile(v.File("i.orva"), Utf16(kHeaderRow + Row(u"evil", u"https://e/\rURL=https://attacker/", l) +
                                      Row(u"lf", u"https://e/\nIconFile=x", l) + Row(u"good", u"https://g/", l)));
    const auto result = v.Import(v.File("i.orva"));
    ASSERT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.written, 3u);
    EXPECT_EQ(result.withoutShortcut, 2u);
    EXPECT_FALSE(fs::exists(v.Shortcut("evil")));
    EXPECT_FALSE(fs::exists(v.Shortcut("lf")));
    EXPECT_TRUE(fs::exists(v.Shortcut("good")));
    // The address is stored unchanged, line break included; only the shortcut is withheld.
    EXPECT_EQ(std::get<0>(v.Entries()[u"evil"]), u"https://e/\rURL=https://attacker/");
    EXPECT_TRUE(VaultBackup::Describe(VaultBackup::Direction::Import, result).warning);
}

TEST(VaultBackupTest, DatabaseErrorStopsAndKeepsTheRowsBefore)
{
    Vault v(kKeyA);
    const FieldList l = Login(u"u", u"p");
    // Opening the table creates Ledger so the trigger below has a table; the trigger aborts any
    // insert named "boom".
    SiteTable{}.Open(); // the table exists, so that a trigger can sit on it
    v.Sql("create trigger refuse before insert on Ledger when new.SSO_NAME='boom' "
          "begin select raise(abort, 'row refused by the vault'); end;");
    WriteFile(v.File("i.orva"), Utf16(kHeaderRow + Row(u"a", u"https://a/", l) + Row(u"boom", u"https://b/", l) +
                                      Row(u"c", u"https://c/", l)));
    const auto result = v.Import(v.File("i.orva"));
    EXPECT_EQ(result.outcome, Outcome::DatabaseError);
    EXPECT_EQ(result.databaseError, "row refused by the vault");
    // a was written before the refusal; c after it is neither stored nor given a shortcut, and
    // SQLite's message is what Describe shows.
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(v.Rows(), 1);
    EXPECT_TRUE(fs::exists(v.Shortcut("a")));
    EXPECT_FALSE(fs::exists(v.Shortcut("c")));
    EXPECT_EQ(VaultBackup::Describe(VaultBackup::Direction::Import, result).text, u"row refused by the vault");
}

// A value longer than the value chain's buffers cannot be stored.
TEST(VaultBackupTest, InvalidValueIsLeftOutAndReported)
{
    Vault v(kKeyA);
    // 3000 characters of "A", which as base64 would come to 2250 bytes.
    WriteFile(v.File("i.orva"),
              Utf16(kHeaderRow + DelimitedSheet::JoinRow({u"x", u"u", u"1", std::u16string(3000, u'A')}, u",") +
                    u"\r\n" + Row(u"y", u"https://y/", Login(u"u", u"p"))));
    const auto result = v.Import(v.File("i.orva"));
    EXPECT_EQ(result.outcome, Outcome::Done);
    EXPECT_EQ(result.written, 1u);
    EXPECT_EQ(result.leftOut, 1u);
    EXPECT_TRUE(VaultBackup::Describe(VaultBackup::Direction::Import, result).warning);
}

TEST(VaultBackupTest, NotLoggedOnOrUnreadableFileTouchesNothing)
{
    Vault v(kKeyA);
    // A file that does not exist gives ReadFailed.
    EXPECT_EQ(v.Import(v.File("missing.orva")).outcome, Outcome::ReadFailed);
    WriteFile(v.File("i.orva"), Utf16(kHeaderRow + Row(u"a", u"https://a/", Login(u"u", u"p"))));
    // Clearing the published key makes both directions report NotLoggedOn, and the export creates
    // no file.
    ASSERT_TRUE(SessionKeyMapping::Clear());
    EXPECT_EQ(v.Import(v.File("i.orva")).outcome, Outcome::NotLoggedOn);
    EXPECT_EQ(v.Export(v.File("o.orva")).outcome, Outcome::NotLoggedOn);
    EXPECT_FALSE(fs::exists(v.File("o.orva")));
}

} // namespace
