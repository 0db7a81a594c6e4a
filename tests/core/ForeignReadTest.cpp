// The readers of other password managers' files, on fixture files in each manager's own layout.
#include "core/ForeignImport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/ForeignCsv.h"
#include "core/ForeignExport.h"
#include "core/ForeignJson.h"
#include "core/ForeignXml.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

using testing_support::ReadFile;
using Status = ForeignReading::Status;

// Reads a fixture from the source tree's tests/core/foreign folder, located through the
// ORVANTA_SOURCE_DIR macro.
std::string Fixture(const std::string& name)
{
    return ReadFile(std::string(ORVANTA_SOURCE_DIR) + "/tests/core/foreign/" + name);
}

// place, name, url, user name, password (UTF-8)
using Login = std::tuple<std::size_t, std::string, std::string, std::string, std::string>;
using Skip = std::pair<std::size_t, SkipReason>;

// Flattens each login to a tuple with its text turned to UTF-8 by ToAnsi, so a whole list compares
// in one step and prints readably on mismatch.
std::vector<Login> Logins(const ForeignReading& reading)
{
    std::vector<Login> logins;
    for (const auto& login : reading.logins)
        logins.emplace_back(login.place, platform::ToAnsi(login.name), platform::ToAnsi(login.url),
                            platform::ToAnsi(login.userName), platform::ToAnsi(login.password));
    return logins;
}

// Pairs each skipped record's place with its reason, in the order the reader reported them.
std::vector<Skip> Skips(const ForeignReading& reading)
{
    std::vector<Skip> skips;
    for (const auto& skip : reading.skipped)
        skips.emplace_back(skip.place, skip.reason);
    return skips;
}

struct FixtureCase {
    const char* file;
    ForeignFormat format;
    Status status;
    std::vector<Login> logins;
    std::vector<Skip> skipped;
};

TEST(ForeignReadTest, FixtureFilesInEachManagersLayout)
{
    // In the CSV files the header is place 1, so the first record is place 2; in the JSON and XML
    // files places start at 1.
    const std::vector<FixtureCase> cases = {
        // byte-order mark, CRLF, quoted comma and doubled quote, a quoted line break in a note, two rows of one
        // name, no name (the host is taken later), no password, non-ASCII, spaces kept
        {"chromium.csv",
         ForeignFormat::ChromiumCsv,
         Status::Read,
         {{2, "bank.example", "https://bank.example/login", "ann, jr", "p\"w,1"},
          {3, "bank.example", "https://bank.example/other", "bob", "x2"},
          {4, "", "https://nameless.example:8443/in?a=1", "carl", "x3"},
          {6,
           "K\xc3\xbc"
           "che \xe2\x98\x95",
           "https://k\xc3\xbc"
           "che.example/",
           "  spaced  ", "  pw  "}},
         {{5, SkipReason::NoPassword}}},
        {"firefox.csv",
         ForeignFormat::FirefoxCsv,
         Status::Read,
         {{2, "", "https://www.shop.example", "eve@example.org", "s,\"3"},
          {3, "", "http://intranet.example:8080", "", "realm pw"}},
         {{4, SkipReason::NoAddress}}},
        {"bitwarden.csv",
         ForeignFormat::BitwardenCsv,
         Status::Read,
         {{2, "Git", "https://git.example/login", "gina", "g1t!"}, {5, "", "https://noname.example/", "hank", "h4"}},
         {{3, SkipReason::OtherKind}, {4, SkipReason::OtherKind}}},
        {"bitwarden.json",
         ForeignFormat::BitwardenJson,
         Status::Read,
         {{1, "Git", "https://git.example/login", "gina", "g\"1t\xc3\xa9"},
          {5, "No user", "https://nouser.example/", "", "pw5"}},
         {{2, SkipReason::OtherKind},
          {3, SkipReason::OtherKind},
          {4, SkipReason::OtherKind},
          {6, SkipReason::NoAddress},
          {7, SkipReason::OtherKind}}},
        {"bitwarden-encrypted.json", ForeignFormat::BitwardenJson, Status::Encrypted, {}, {}},
        {"keepassxc.csv",
         ForeignFormat::KeePassCsv,
         Status::Read,
         {{2, "Bank, \"Main\"", "https://a.example/login?x=1,2", "al,\"ice", "se,c\"ret"},
          {3, "Mail", "https://w.example", "bob", "w"}},
         {{4, SkipReason::RecycleBin}, {5, SkipReason::RecycleBin}}},
        // entities of the document type stay unexpanded text; the old version under History is no entry
        {"keepass.xml",
         ForeignFormat::KeePassXml,
         Status::Read,
         {{1, "Bank, \"Main\"", "https://a.example/login?x=1,2", "al,\"ice", "se,c\"ret <&>"},
          {2, "&lol2;&xxe;", "https://entity.example", "", "e\xc3\xa9\xf0\x9f\x98\x80"},
          {3, "Mail", "https://w.example", "bob", "w"}},
         {{4, SkipReason::NoAddress}, {5, SkipReason::RecycleBin}, {6, SkipReason::RecycleBin}}},
        {"truncated.csv",
         ForeignFormat::ChromiumCsv,
         Status::Read,
         {{2, "first", "https://first.example/", "u1", "p1"}},
         {{3, SkipReason::CutOff}}},
        {"truncated.json", ForeignFormat::BitwardenJson, Status::Malformed, {}, {}},
        {"truncated.xml", ForeignFormat::KeePassXml, Status::Malformed, {}, {}},
        {"other.csv", ForeignFormat::None, Status::NotRecognised, {}, {}},
    };
    // Each fixture is checked for status, detected format, read logins and skipped records, all in
    // file order.
    for (const auto& c : cases) {
        const std::string bytes = Fixture(c.file);
        // An empty fixture would make every later check meaningless, so the case stops there.
        ASSERT_FALSE(bytes.empty()) << c.file;
        // Read recognises the format and parses the file in one call, returning status, format,
        // logins and skips together.
        const ForeignReading reading = ForeignImport::Read(bytes);
        EXPECT_EQ(reading.status, c.status) << c.file;
        EXPECT_EQ(reading.format, c.format) << c.file;
        EXPECT_EQ(Logins(reading), c.logins) << c.file;
        EXPECT_EQ(Skips(reading), c.skipped) << c.file;
        // The start of the file alone tells the format.
        if (c.format != ForeignFormat::None) {
            EXPECT_EQ(ForeignImport::Recognise(bytes.substr(0, 200)), c.format) << c.file;
        }
    }
}

TEST(ForeignReadTest, OwnBackupFileAndOtherTextsAreNotRecognised)
{
    // The own backup file's first two quoted fields in low-byte-first UTF-16, 10 code units in 20
    // bytes, must not be taken for any foreign format.
    const std::string backupHeader("\"\0S\0S\0O\0N\0A\0M\0E\0\"\0,\0", 20);
    for (const std::string& text :
         {backupHeader, std::string(), std::string("\r\n\r\n"), std::string("just text\n"), std::string("[1, 2, 3]"),
          std::string("{\"folders\": []}"), std::string("<html><body/></html>")}) {
        // Empty text, blank lines, plain text, a JSON array, a JSON object without items and HTML
        // all read as NotRecognised.
        const ForeignReading reading = ForeignImport::Read(text);
        EXPECT_EQ(reading.status, Status::NotRecognised) << text;
    }
    EXPECT_EQ(ForeignImport::Recognise(backupHeader), ForeignFormat::None);
}

TEST(ForeignReadTest, HugeFieldsAreReadWhole)
{
    // A note of 4 MB beside a login, and a password of 300 KB (which the vault will refuse later, not the reader).
    const std::string note(4u << 20, 'n');
    // 4u << 20 gives a 4 MiB note and 300u << 10 gives a 300 KiB password, and the reader takes
    // both whole.
    const std::string password(300u << 10, 'p');
    const std::string csv = "name,url,username,password,note\n"
                            "big,https://big.example/,u,\"pw\",\"" +
                            note + "\"\nbigger,https://bigger.example/,u," + password + ",\n";
    const ForeignReading reading = ForeignImport::Read(csv);
    ASSERT_EQ(reading.logins.size(), 2u);
    EXPECT_EQ(reading.logins[0].password, u"pw");
    EXPECT_EQ(reading.logins[1].password.size(), password.size());
    // The header is place 1 and the first login place 2, so the second login is place 3, however
    // long the first row's note is.
    EXPECT_EQ(reading.logins[1].place, 3u);
}

TEST(ForeignReadTest, DeepNestingIsRefusedNotFollowed)
{
    // With 100000 nested arrays the reader reports Malformed rather than following the nesting.
    const std::string deepJson = "{\"items\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(ForeignImport::Read(deepJson).status, Status::Malformed);
    // XML groups nested far deeper than any real file are walked without recursion.
    std::string deepXml = "<KeePassFile><Root>";
    // 20000 nested Group elements surround a single entry.
    for (int i = 0; i < 20000; ++i)
        deepXml += "<Group>";
    deepXml += "<Entry><String><Key>URL</Key><Value>https://deep.example</Value></String>"
               "<String><Key>Password</Key><Value>d</Value></String></Entry>";
    for (int i = 0; i < 20000; ++i)
        deepXml += "</Group>";
    deepXml += "</Root></KeePassFile>";
    const ForeignReading reading = ForeignImport::Read(deepXml);
    ASSERT_EQ(reading.status, Status::Read);
    ASSERT_EQ(reading.logins.size(), 1u);
    EXPECT_EQ(reading.logins[0].url, u"https://deep.example");
}

TEST(ForeignReadTest, HostOfAddresses)
{
    // The host drops the scheme, any user and password before @, and the port, path, query and
    // fragment. An IPv6 address keeps its brackets, an address without a scheme still gives its
    // host, and empty input gives an empty host.
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"https://www.example.com/login", u"www.example.com"},
        {u"https://user:pw@example.com:8080/x?y#z", u"example.com"},
        {u"example.com/path", u"example.com"},
        {u"http://[::1]:8080/", u"[::1]"},
        {u"android://hash@com.example.app/", u"com.example.app"},
        {u"", u""},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(HostOf(url), host) << platform::ToAnsi(url);
}

TEST(ForeignReadTest, ExportedFilesReadBackTheSame)
{
    std::vector<ForeignLogin> logins(5);
    // The last member, 0, is the place; the fields mix commas, quotes, a line break, non-ASCII
    // text and markup characters that an export must carry unchanged.
    logins[0] = {u"bank, \"main\"", u"https://bank.example/?a=1,2", u"ann \"a\"", u"p,\"w\n2", 0};
    logins[1] = {u"K\u00fcche \u2615", u"https://k\u00fcche.example/", u"", u"\U0001F600 <&>", 0};
    logins[2] = {u" spaced ", u"https://s.example/", u" u ", u"   ", 0};
    // Leading =, @ and + must come back unchanged through both exports.
    logins[3] = {u"=cmd", u"https://c.example/", u"@user", u"+pw", 0};
    // U+FEFF inside a field is data, not the file's byte-order mark.
    logins[4] = {u"\uFEFFbom", u"https://b.example/", u"\uFEFF", u"\uFEFFpw", 0};
    // Compares a reading with the logins field by field and in order; an ASSERT failing inside the
    // lambda only leaves the lambda.
    const auto same = [&](const ForeignReading& reading, const char* what) {
        ASSERT_EQ(reading.status, Status::Read) << what;
        ASSERT_EQ(reading.logins.size(), logins.size()) << what;
        for (std::size_t i = 0; i < logins.size(); ++i) {
            EXPECT_EQ(reading.logins[i].name, logins[i].name) << what << i;
            EXPECT_EQ(reading.logins[i].url, logins[i].url) << what << i;
            EXPECT_EQ(reading.logins[i].userName, logins[i].userName) << what << i;
            EXPECT_EQ(reading.logins[i].password, logins[i].password) << what << i;
        }
    };
    const std::string csv = ForeignExport::ChromiumCsv(logins);
    // The Chromium export starts with its header row ended by CR LF.
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "name,url,username,password,note\r\n");
    same(ForeignImport::Read(csv), "csv ");
    // Preset to 99 so the check below shows KeePassXml sets the count itself.
    std::size_t unwritable = 99;
    const std::string xml = ForeignExport::KeePassXml(logins, unwritable);
    EXPECT_EQ(unwritable, 0u);
    same(ForeignImport::Read(xml), "xml ");

    // XML cannot carry a control character, and a carriage return would come back as a line feed.
    logins.push_back({u"ctl", u"https://ctl.example/", u"u", u"a\u0001b", 0});
    logins.push_back({u"cr", u"https://cr.example/", u"u\r", u"p", 0});
    // Of the seven logins, the two added ones cannot be written, so five come back and the count
    // is 2.
    EXPECT_EQ(ForeignImport::Read(ForeignExport::KeePassXml(logins, unwritable)).logins.size(), 5u);
    EXPECT_EQ(unwritable, 2u);
}

} // namespace
