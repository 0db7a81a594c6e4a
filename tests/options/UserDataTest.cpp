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
        EXPECT_EQ(request.filter, u"Orvanta backup data(*.orva)|*.orva||");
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

} // namespace
