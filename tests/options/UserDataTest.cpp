// The "User Data" page: the file chooser it asks, the messages it shows for what the backup unit did, and a
// round trip between two vaults through the page.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/DbConnection.h"
#include "options/CUserDataDlg.h"
#include "tests/helpers/QuickKeyCosts.h"
#include "tests/options/OptionsFixture.h"

using namespace options_test;
using platform::MsgIcon;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

namespace fs = std::filesystem;

// One user's vault with a master key, logged on in this process (the page reads the published session key).
class UserDataTest : public ::testing::Test {
protected:
    void LogOn(const std::u16string& key)
    {
        MasterKeyStore store;
        store.Open();
        ASSERT_TRUE(store.CreateMasterKey(key, testing_support::kQuickKeyCosts));
        ASSERT_TRUE(store.Unlock(key));
    }

    // A page made as the host makes it, inside a window.
    CUserDataDlg& Page()
    {
        if (!page_) {
            page_ = std::make_unique<CUserDataDlg>();
            page_->Create(&host_);
        }
        return *page_;
    }

    void ExpectMessage(const std::u16string& text, MsgIcon icon = MsgIcon::Warning)
    {
        ASSERT_EQ(messages_.shown.size(), 1u);
        EXPECT_EQ(messages_.shown[0].text, text);
        EXPECT_EQ(messages_.shown[0].caption, u"Orvanta");
        EXPECT_EQ(messages_.shown[0].icon, icon);
        EXPECT_EQ(messages_.shown[0].owner, static_cast<QWidget*>(page_.get()));
        messages_.shown.clear();
    }

    std::string File(const std::string& name) const { return home_.Root() + "/" + name; }

    testing_support::TempHome home_;
    testing_support::MessageRecorder messages_;
    testing_support::FileChooserStub chooser_;
    SessionKeyMapping::Handle block_ = SessionKeyMapping::Create();
    QWidget host_;
    std::unique_ptr<CUserDataDlg> page_;
};

TEST_F(UserDataTest, ChooserTextsAndCancelDoNothing)
{
    LogOn(u"key");
    chooser_.Cancel();
    chooser_.Cancel();
    Page().SendClicked(CUserDataDlg::IDC_IMPORT);
    Page().SendClicked(CUserDataDlg::IDC_EXPORT);
    ASSERT_EQ(chooser_.requests.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const ui::FileRequest& request = chooser_.requests[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(request.open, i == 0) << "import opens, export saves";
        EXPECT_EQ(request.title, u"Please Choose File Path");
        // The backup's own filter first; the other managers' files after it.
        EXPECT_EQ(request.filter.rfind(u"Orvanta backup data(*.orva)|*.orva|", 0), 0u);
        EXPECT_EQ(request.filter, i == 0 ? CUserDataDlg::kImportFilter : CUserDataDlg::kExportFilter);
        EXPECT_EQ(request.fileName, u"*.orva");
        EXPECT_EQ(request.defaultExtension, u"ORVA");
        EXPECT_EQ(request.flags & (ui::OFN_OVERWRITEPROMPT | ui::OFN_HIDEREADONLY | ui::OFN_LONGNAMES),
                  ui::OFN_OVERWRITEPROMPT | ui::OFN_HIDEREADONLY | ui::OFN_LONGNAMES);
        EXPECT_EQ(request.owner, static_cast<QWidget*>(page_.get()));
    }
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_TRUE(Entries().empty());
}

TEST_F(UserDataTest, NotLoggedOnStopsBeforeTheChooser)
{
    {
        MasterKeyStore store;
        store.Open();
        ASSERT_TRUE(store.CreateMasterKey(u"key", testing_support::kQuickKeyCosts));
    }
    setenv("ORVANTA_TEST_EXIT_Unlocker", "2", 1); // the logon tool is left without logging on
    Page().SendClicked(CUserDataDlg::IDC_EXPORT);
    unsetenv("ORVANTA_TEST_EXIT_Unlocker");
    EXPECT_TRUE(chooser_.requests.empty());
    ExpectMessage(u"You must input your master key to login. ");
}

// Export from one vault, import into another with its own master key and session key, through the pages.
TEST_F(UserDataTest, RoundTripBetweenVaultsThenImportingAgainAddsNothing)
{
    const fs::path outside = fs::temp_directory_path() / ("orvanta-tuner-" + std::to_string(::getpid()));
    fs::create_directories(outside);
    const std::string source = (outside / "source.orva").string();
    const std::string backup = (outside / "backup.orva").string();
    // In the export's order: code unit by code unit, capitals first.
    WriteFile(source,
              Utf16(kHeaderRow + Row(u"Bank", u"https://bank.example/login", Login(u"ann", u"\u00e9\U0001F511")) +
                    Row(u"mail", u"https://mail.example/", Login(u"ann", u"p\"a,s\"s")) +
                    Row(u"zoo", u"https://zoo.example/", Login(u"", u""))));
    std::vector<std::array<std::u16string, 4>> first;
    {
        LogOn(u"first key");
        chooser_.Answer(platform::FromNative(source));
        Page().SendClicked(CUserDataDlg::IDC_IMPORT);
        ExpectMessage(u"Import data successful ");
        first = Entries();
        ASSERT_EQ(first.size(), 3u);
        EXPECT_TRUE(fs::exists(ShortcutFolder() + "/Bank.url"));

        chooser_.Answer(platform::FromNative(backup));
        Page().SendClicked(CUserDataDlg::IDC_EXPORT);
        ExpectMessage(u"Export data successful ");
        EXPECT_EQ(fs::status(backup).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(ReadFile(backup), ReadFile(source)) << "the same rows, in the table's order";
    }

    // A second vault: a fresh home, its own master key and session key.
    page_.reset();
    block_ = {};
    SessionKeyMapping::Handle otherBlock;
    {
        testing_support::TempHome other;
        otherBlock = SessionKeyMapping::Create();
        LogOn(u"second key");
        for (int run = 0; run < 2; ++run) {
            chooser_.Answer(platform::FromNative(backup));
            Page().SendClicked(CUserDataDlg::IDC_IMPORT);
            ExpectMessage(u"Import data successful ");
            EXPECT_EQ(Entries(), first) << "run " << run << ": every entry intact, none twice";
        }
        page_.reset();
    }
    fs::remove_all(outside);
}

TEST_F(UserDataTest, MendedFailuresAreReportedNotCalledSuccess)
{
    LogOn(u"key");
    // A data row too short, after two good rows and an empty line: the row number is named.
    const std::string broken = File("broken.orva");
    WriteFile(broken, Utf16(kHeaderRow + Row(u"a", u"https://a.example/", Login(u"x", u"y")) + u"\r\n" +
                            Row(u"b", u"https://b.example/", Login(u"x", u"y")) + u"\"c\",\"https://c/\"\r\n"));
    chooser_.Answer(platform::FromNative(broken));
    Page().SendClicked(CUserDataDlg::IDC_IMPORT);
    ASSERT_EQ(messages_.shown.size(), 1u);
    const std::u16string text = messages_.shown[0].text;
    EXPECT_EQ(text.rfind(u"An invalid argument was encountered.", 0), 0u);
    EXPECT_NE(text.find(u"Row 5 "), std::u16string::npos) << platform::ToNative(text);
    messages_.shown.clear();
    EXPECT_EQ(Entries().size(), 2u) << "the rows before the bad one stay";

    // Another program's list: refused with a warning, nothing imported.
    const std::string otherList = File("other.csv");
    WriteFile(otherList, "url,username,password\nhttps://c.example/,ann,secret\n");
    chooser_.Answer(platform::FromNative(otherList));
    Page().SendClicked(CUserDataDlg::IDC_IMPORT);
    ExpectMessage(u"This file is not an Orvanta backup: its first row is not \"SSONAME\",\"URL\",\"AUTO\",\"VALUE\". "
                  u"Nothing was imported.");
    EXPECT_EQ(Entries().size(), 2u);

    // An export that cannot be written: a warning, and the old backup is left as it was.
    const std::string folder = File("locked");
    fs::create_directories(folder);
    WriteFile(folder + "/old.orva", "old backup");
    ::chmod(folder.c_str(), 0500);
    chooser_.Answer(platform::FromNative(folder + "/old.orva"));
    Page().SendClicked(CUserDataDlg::IDC_EXPORT);
    ::chmod(folder.c_str(), 0700);
    if (::geteuid() != 0) { // root writes anywhere
        ExpectMessage(u"The backup file could not be written. Any earlier file of that name is unchanged.");
        EXPECT_EQ(ReadFile(folder + "/old.orva"), "old backup");
    } else {
        messages_.shown.clear();
    }
    chooser_.Answer(platform::FromNative(File("missing-folder/new.orva")));
    Page().SendClicked(CUserDataDlg::IDC_EXPORT);
    ExpectMessage(u"The backup file could not be written. Any earlier file of that name is unchanged.");

    // The vault locked by another program: the engine's text, and nothing called a success.
    sqlite3x::DbConnection other;
    other.Open(platform::FromNative(home_.VaultFile()));
    other.Execute("begin exclusive;");
    chooser_.Answer(platform::FromNative(broken));
    Page().SendClicked(CUserDataDlg::IDC_IMPORT);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].caption, u"Orvanta");
    EXPECT_NE(platform::ToNative(messages_.shown[0].text).find("locked"), std::string::npos)
        << platform::ToNative(messages_.shown[0].text);
    other.Execute("rollback;");
}

// Other managers' files through the page: the import tells the format from the content, the export from the
// chosen name, after the user agrees to a file of readable passwords.
TEST_F(UserDataTest, OtherManagersFilesInAndOut)
{
    EXPECT_NE(std::u16string(CUserDataDlg::kImportFilter)
                  .find(u"|Password files from other managers (*.csv *.json *.xml)|*.csv;*.json;*.xml||"),
              std::u16string::npos);
    LogOn(u"key");
    const std::string firefox = File("passwords.csv");
    WriteFile(firefox, "url,username,password,httpRealm,formActionOrigin,guid,timeCreated,timeLastUsed,"
                       "timePasswordChanged\r\nhttps://shop.example,eve,pw1,,,{a},1,2,3\r\n"
                       "https://www.shop.example,eve,pw2,,,{b},1,2,3\r\n");
    chooser_.Answer(platform::FromNative(firefox));
    Page().SendClicked(CUserDataDlg::IDC_IMPORT);
    ExpectMessage(u"Import data successful ");
    chooser_.Answer(platform::FromNative(firefox));
    Page().SendClicked(CUserDataDlg::IDC_IMPORT);
    ExpectMessage(u"Import data finished with 0 imported entries from the Firefox CSV file.\n2 were in the vault "
                  u"already.");
    const std::string bitwarden = File("bitwarden.json");
    WriteFile(bitwarden, R"({"encrypted": false, "items": [
        {"type": 1, "name": "shop.example", "login": {"uris": [{"uri": "https://shop.example/other"}], "password": "x"}},
        {"type": 2, "name": "note"}, {"type": 1, "name": "nothing", "login": {}}]})");
    chooser_.Answer(platform::FromNative(bitwarden));
    Page().SendClicked(CUserDataDlg::IDC_IMPORT);
    ExpectMessage(u"Import data finished with 1 imported entries from the Bitwarden JSON file.\n1 of them have a "
                  u"number after their name: a different site of that name is in the vault.\n2 were left out: item "
                  u"2: not a login; item 3: no address.");
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0][0], u"shop.example");
    EXPECT_EQ(entries[1][0], u"shop.example (2)");
    EXPECT_EQ(entries[1][1], u"https://shop.example/other");
    EXPECT_EQ(entries[1][2], u"0") << "automatic submit off";
    EXPECT_EQ(entries[2][0], u"www.shop.example");

    // Declined: nothing written. Agreed: an owner-only file the import reads back.
    const std::string xml = File("for-keepassxc.xml");
    messages_.answer = platform::IDNO;
    chooser_.Answer(platform::FromNative(xml));
    Page().SendClicked(CUserDataDlg::IDC_EXPORT);
    ExpectMessage(CUserDataDlg::kPlaintextQuestion);
    EXPECT_FALSE(fs::exists(xml));
    messages_.answer = platform::IDYES;
    chooser_.Answer(platform::FromNative(xml));
    Page().SendClicked(CUserDataDlg::IDC_EXPORT);
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_EQ(messages_.shown[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(messages_.shown[1].text, u"Export data successful ");
    messages_.shown.clear();
    EXPECT_EQ(fs::status(xml).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(ReadFile(xml).find("<KeePassFile>"), std::string::npos);
    chooser_.Answer(platform::FromNative(xml));
    Page().SendClicked(CUserDataDlg::IDC_IMPORT);
    ExpectMessage(u"Import data finished with 0 imported entries from the KeePass XML file.\n3 were in the vault "
                  u"already.");
}

} // namespace
