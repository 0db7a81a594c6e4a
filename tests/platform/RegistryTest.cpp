/*
 * Tests the file-backed registry. Each hive is a text file in the registry export format under the
 * XDG config folders, and the Reg functions read and rewrite it. The tests cover file places and
 * permissions, exact round trips of every value type, the exact text written, hand-written input,
 * and key and value names compared without case. They also cover edits that keep untouched lines,
 * files cut off in a continuation, a large hive, a FIFO in the file's place, two processes writing
 * at once and an unwritable machine hive. The fixture's userFile lets tests read and write the
 * current-user hive's text directly.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/helpers/ChildProcess.h"
#include "tests/helpers/RawRegValue.h"
#include "tests/helpers/TempHome.h"

namespace {

using namespace platform;
using testing_support::ReadFile;
using testing_support::TempHome;
using testing_support::WriteFile;

using testing_support::Raw;

// RegValue is compared by type and bytes only. The operator lets the checks below compare query
// results with expected values.
bool operator==(const RegValue& a, const RegValue& b)
{
    return a.type == b.type && a.data == b.data;
}

class Registry : public ::testing::Test {
protected:
    TempHome home;
    // The current-user hive path that RegistryFile is expected to give.
    std::string userFile = home.ConfigHome() + "/orvanta/user.reg";
};

TEST_F(Registry, FilesFollowTheXdgFolders)
{
    EXPECT_EQ(RegistryFile(Hive::CurrentUser), FromNative(userFile));
    EXPECT_EQ(RegistryFile(Hive::LocalMachine), FromNative(home.SystemConfig() + "/orvanta/machine.reg"));
    // The classes hive sits beside the user hive, not in the system folder.
    EXPECT_EQ(RegistryFile(Hive::ClassesRoot), FromNative(home.ConfigHome() + "/orvanta/classes.reg"));
}

TEST_F(Registry, EveryTypeRoundTripsExactly)
{
    // A hundred bytes whose values vary (i times 7, reduced to a byte), so a longer binary value
    // is round-tripped.
    std::vector<std::uint8_t> long_binary;
    for (int i = 0; i < 100; ++i)
        long_binary.push_back(static_cast<std::uint8_t>(i * 7));
    // Besides well-formed values, the cases hold raw bytes no constructor makes: an odd length, a
    // string with no terminator or with a zero inside, and a two-byte DWORD. Each must come back
    // with its type and bytes unchanged. The empty name stands for the key's default value.
    const std::pair<const char16_t*, RegValue> cases[] = {
        {u"text", RegValue::String(u"C:\\Program Files\\\"Orvanta\" \u00e9\U0001F511")},
        {u"empty text", RegValue::String(u"")},
        {u"expand", RegValue::String(u"%HOME%\\x", REG_EXPAND_SZ)},
        {u"dword", RegValue::Dword(0xDEADBEEF)},
        {u"binary", Raw(REG_BINARY, long_binary)},
        {u"no bytes", Raw(REG_BINARY, {})},
        {u"odd text", Raw(REG_SZ, {0x41, 0x00, 0x42})},
        {u"unterminated", Raw(REG_SZ, {0x41, 0x00, 0x42, 0x00})},
        {u"inner zero", Raw(REG_SZ, {0x41, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00, 0x00})},
        {u"zero-length text", Raw(REG_SZ, {})},
        {u"line break", RegValue::String(u"two\nlines")},
        {u"short dword", Raw(REG_DWORD, {1, 2})},
        {u"", RegValue::String(u"the default")},
    };
    for (const auto& [name, value] : cases)
        ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"Software\\Types", name, value));
    for (const auto& [name, value] : cases) {
        // The key path is given in lower case here, so the lookup must ignore case.
        auto read = RegQueryValue(Hive::CurrentUser, u"software\\types", name);
        ASSERT_TRUE(read.has_value()) << ToAnsi(name);
        EXPECT_TRUE(*read == value) << ToAnsi(name);
    }
    EXPECT_EQ(RegQueryValue(Hive::CurrentUser, u"Software\\Types", u"absent"), std::nullopt);
    EXPECT_EQ(RegQueryValue(Hive::CurrentUser, u"Software\\Absent", u"text"), std::nullopt);
    // A value written to the user hive must not show up in the machine hive.
    EXPECT_EQ(RegQueryValue(Hive::LocalMachine, u"Software\\Types", u"text"), std::nullopt);
}

TEST_F(Registry, WritesTheExportText)
{
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"software\\Orvanta", u"AppPwdMode", RegValue::Dword(2)));
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"SOFTWARE\\orvanta", u"Path", RegValue::String(u"C:\\a \"b\"")));
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"Software\\Orvanta", u"", RegValue::String(u"x")));
    ASSERT_TRUE(
        RegSetValue(Hive::CurrentUser, u"Software\\Orvanta\\Sub", u"Dir", RegValue::String(u"AB", REG_EXPAND_SZ)));
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"Software\\Orvanta\\Sub", u"Bin", Raw(REG_BINARY, {1, 0xab})));
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"Software\\Orvanta\\Sub", u"Odd", Raw(REG_SZ, {0x41})));
    // The text starts with the format's header, then has a section for every key, including
    // "software", which was never set directly. A key keeps the case of its first write, and the
    // default value is written as @ ahead of the others, which keep the order they were set in.
    // Quotes and backslashes are escaped. Other values are written as hex, with the type number in
    // parentheses except for binary; the expand string includes its terminator, and the odd-length
    // REG_SZ becomes hex(1).
    EXPECT_EQ(ReadFile(userFile), "Windows Registry Editor Version 5.00\n"
                                  "\n"
                                  "[HKEY_CURRENT_USER\\software]\n"
                                  "\n"
                                  "[HKEY_CURRENT_USER\\software\\Orvanta]\n"
                                  "@=\"x\"\n"
                                  "\"AppPwdMode\"=dword:00000002\n"
                                  "\"Path\"=\"C:\\\\a \\\"b\\\"\"\n"
                                  "\n"
                                  "[HKEY_CURRENT_USER\\software\\Orvanta\\Sub]\n"
                                  "\"Dir\"=hex(2):41,00,42,00,00,00\n"
                                  "\"Bin\"=hex:01,ab\n"
                                  "\"Odd\"=hex(1):41\n"
                                  "\n");
    // The user hive is 0600 and its folder 0700, so only the owner can read the user settings.
    struct stat info {};
    ASSERT_EQ(stat(userFile.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((home.ConfigHome() + "/orvanta").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Registry, MachineHiveIsReadableByEveryUser)
{
    ASSERT_TRUE(RegSetValue(Hive::LocalMachine, u"Software\\Orvanta", u"InstallDir", RegValue::String(u"/opt/o")));
    struct stat info {};
    ASSERT_EQ(stat((home.SystemConfig() + "/orvanta/machine.reg").c_str(), &info), 0);
    // The machine hive gets 0644 and its folder 0755, so other users can read it.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ASSERT_EQ(stat((home.SystemConfig() + "/orvanta").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(Registry, ReadsHandWrittenText)
{
    // Hand-written input with CR LF endings. It has a comment, a hex value continued on a second
    // line, an upper-case hex DWORD, a DWORD that does not parse, a "-" deletion entry, and a
    // deleted-key section followed by a value.
    WriteFile(userFile, "Windows Registry Editor Version 5.00\r\n\r\n; a comment\r\n"
                        "[HKEY_CURRENT_USER\\Software\\Hand]\r\n"
                        "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\\\r\n"
                        "  18,19\r\n"
                        "\"Mode\"=dword:0000000A\r\n"
                        "\"Broken\"=dword:xyz\r\n"
                        "\"Gone\"=-\r\n"
                        "[-HKEY_CURRENT_USER\\Software\\Deleted]\r\n"
                        "\"Ignored\"=\"x\"\r\n");
    auto binary = RegQueryValue(Hive::CurrentUser, u"Software\\Hand", u"long");
    ASSERT_TRUE(binary.has_value());
    EXPECT_EQ(binary->type, REG_BINARY);
    // 24 bytes on the first line and two on the continuation give 26, the last of which is 0x19.
    EXPECT_EQ(binary->data.size(), 26u);
    EXPECT_EQ(binary->data[25], 0x19);
    EXPECT_TRUE(*RegQueryValue(Hive::CurrentUser, u"Software\\Hand", u"Mode") == RegValue::Dword(10));
    // A DWORD that does not parse reads as absent rather than as some number.
    EXPECT_EQ(RegQueryValue(Hive::CurrentUser, u"Software\\Hand", u"Broken"), std::nullopt);
    EXPECT_EQ(RegQueryValue(Hive::CurrentUser, u"Software\\Hand", u"Gone"), std::nullopt);
    // The [-...] section marks the key as deleted, so the value after it does not bring the key
    // into being.
    EXPECT_FALSE(RegKeyExists(Hive::CurrentUser, u"Software\\Deleted"));
}

TEST_F(Registry, KeysCompareCaseInsensitivelyAndKeepTheirCase)
{
    // The user hive starts absent, so no key exists yet.
    EXPECT_FALSE(RegKeyExists(Hive::CurrentUser, u"Software\\Orvanta"));
    // Creating a nested key makes its parents too, as the existence check on the shorter path
    // shows.
    ASSERT_TRUE(RegCreateKey(Hive::CurrentUser, u"software\\Orvanta\\Deep"));
    EXPECT_TRUE(RegKeyExists(Hive::CurrentUser, u"SOFTWARE\\ORVANTA"));
    EXPECT_TRUE(RegKeyExists(Hive::CurrentUser, u"Software\\orvanta\\deep"));
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"SOFTWARE\\ORVANTA", u"Mode", RegValue::Dword(1)));
    // The second write with a differently cased name replaces the first value rather than adding
    // one. The text keeps the key's and the value name's first spelling.
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"software\\orvanta", u"MODE", RegValue::Dword(2)));
    EXPECT_TRUE(*RegQueryValue(Hive::CurrentUser, u"Software\\Orvanta", u"mode") == RegValue::Dword(2));
    const std::string text = ReadFile(userFile);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\software\\Orvanta]\n\"Mode\"=dword:00000002"), std::string::npos);

    EXPECT_TRUE(RegDeleteValue(Hive::CurrentUser, u"Software\\Orvanta", u"mode"));
    // Deleting a value that is already gone reports false.
    EXPECT_FALSE(RegDeleteValue(Hive::CurrentUser, u"Software\\Orvanta", u"mode"));
    // Deleting a key removes its subkeys with it but leaves its parent.
    EXPECT_TRUE(RegDeleteKey(Hive::CurrentUser, u"SOFTWARE\\orvanta"));
    EXPECT_FALSE(RegKeyExists(Hive::CurrentUser, u"Software\\Orvanta\\Deep"));
    EXPECT_TRUE(RegKeyExists(Hive::CurrentUser, u"Software"));
    // Deleting a key that is already gone reports false.
    EXPECT_FALSE(RegDeleteKey(Hive::CurrentUser, u"Software\\Orvanta"));
    // An empty level between two backslashes makes the key path invalid.
    EXPECT_FALSE(RegCreateKey(Hive::CurrentUser, u"Software\\\\Empty level"));
}

TEST_F(Registry, AWriteKeepsEveryLineItDoesNotChange)
{
    // What a hand edit leaves: comments, numbers the reader does not take, a string over two lines, a deletion
    // entry, a key whose name is not valid UTF-8, a second section of one key, Windows line ends.
    const std::string kept = "Windows Registry Editor Version 5.00\r\n"
                             "\r\n"
                             "; my settings\r\n"
                             "[HKEY_CURRENT_USER\\Software]\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Orvanta]\r\n"
                             "\"Ten\"=dword:0123456789\r\n"
                             "\"Minus\"=dword:-1\r\n"
                             "\"Two\"=\"first\r\n"
                             "second\"\r\n"
                             "\"Mode\" = dword:0000000A\r\n"
                             "\"Long\"=hex:00,01,02,\\\r\n"
                             "  03,04\r\n"
                             "\r\n"
                             "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
                             "\"Gone\"=\"x\"\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Caf\xe9]\r\n"
                             "\"Latin1\"=dword:00000001\r\n"
                             "[HKEY_CURRENT_USER\\software\\orvanta]\r\n"
                             "\"Later\"=\"second section\"\r\n";
    WriteFile(userFile, kept);
    // The key has two sections, the second spelled in lower case. The new value goes after the
    // last section's lines, which end the file, and it gets a plain LF ending even though the file
    // uses CR LF.
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"Software\\Orvanta", u"Added", RegValue::Dword(7)));
    // The new value goes at the end of the key's (last) section; every other line stays as it was.
    EXPECT_EQ(ReadFile(userFile), kept + "\"Added\"=dword:00000007\n");

    // A changed value takes its own line's place; a deleted one takes its lines with it; nothing else moves.
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"Software\\Orvanta", u"mode", RegValue::Dword(11)));
    // Deleting Long removes both of its lines, the continuation included.
    ASSERT_TRUE(RegDeleteValue(Hive::CurrentUser, u"Software\\Orvanta", u"Long"));
    ASSERT_TRUE(RegDeleteValue(Hive::CurrentUser, u"Software\\Orvanta", u"Added"));
    std::string expected = kept;
    // The rewritten Mode line loses the blanks around "=" and gets lower-case hex and an LF
    // ending; 11 is written as 0000000b.
    expected.replace(expected.find("\"Mode\" = dword:0000000A\r\n"),
                     std::string("\"Mode\" = dword:0000000A\r\n").size(), "\"Mode\"=dword:0000000b\n");
    expected.erase(expected.find("\"Long\""), std::string("\"Long\"=hex:00,01,02,\\\r\n  03,04\r\n").size());
    EXPECT_EQ(ReadFile(userFile), expected);
    // Reading back confirms the edited line and the untouched value in the key's second section.
    EXPECT_TRUE(*RegQueryValue(Hive::CurrentUser, u"Software\\Orvanta", u"Mode") == RegValue::Dword(11));
    EXPECT_TRUE(*RegQueryValue(Hive::CurrentUser, u"Software\\Orvanta", u"Later") ==
                RegValue::String(u"second section"));

    // Deleting a key takes its sections; the lines around them stay.
    ASSERT_TRUE(RegDeleteKey(Hive::CurrentUser, u"Software\\Orvanta"));
    // Both sections of the deleted key are gone, including the blank line inside the first. The
    // header, the comment, the deletion entry and the key whose name is not valid UTF-8 stay byte
    // for byte.
    EXPECT_EQ(ReadFile(userFile), "Windows Registry Editor Version 5.00\r\n"
                                  "\r\n"
                                  "; my settings\r\n"
                                  "[HKEY_CURRENT_USER\\Software]\r\n"
                                  "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
                                  "\"Gone\"=\"x\"\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Caf\xe9]\r\n"
                                  "\"Latin1\"=dword:00000001\r\n");
}

// A hex line cut off after its continuation mark at the end of the file (readable or not): a value added after
// it is its own line, not the cut line's continuation.
TEST_F(Registry, AValueAddedAfterACutHexLineStaysItsOwn)
{
    struct Case {
        const char* line;
        std::optional<std::vector<std::uint8_t>> cut; // what the cut line reads as
    };
    // Three ways a file can end in a continuation: a backslash right after hex bytes, an ending
    // that cannot be read as hex, and a hex(2) value continued once and cut on its second line.
    const Case cases[] = {{"\"Cut\"=hex:00,01,\\", std::vector<std::uint8_t>{0x00, 0x01}},
                          {"\"Cut\"=hex:00,01\\\\\\", std::nullopt},
                          {"\"Cut\"=hex(2):41,00,\\\r\n  42,00\\", std::vector<std::uint8_t>{0x41, 0x00, 0x42, 0x00}}};
    for (const auto& c : cases) {
        WriteFile(userFile, std::string("Windows Registry Editor Version 5.00\r\n"
                                        "\r\n"
                                        "[HKEY_CURRENT_USER\\Software\\Orvanta]\r\n") +
                                c.line);
        // The same before the change: setting one value makes no other appear.
        const auto before = RegQueryValue(Hive::CurrentUser, u"Software\\Orvanta", u"Cut");
        // Only the bytes are compared, with nullopt standing for a line that does not read as a
        // value.
        EXPECT_EQ(before ? std::optional(before->data) : std::nullopt, c.cut) << c.line;
        // If the added line were joined to the cut continuation, Added would be missing or wrong
        // and Cut would read differently; both are checked after the write.
        ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"Software\\Orvanta", u"Added", RegValue::Dword(7)));
        const auto added = RegQueryValue(Hive::CurrentUser, u"Software\\Orvanta", u"Added");
        ASSERT_TRUE(added) << c.line;
        EXPECT_TRUE(*added == RegValue::Dword(7)) << c.line;
        const auto cut = RegQueryValue(Hive::CurrentUser, u"Software\\Orvanta", u"Cut");
        EXPECT_EQ(cut ? std::optional(cut->data) : std::nullopt, c.cut) << c.line;
    }
}

// 20,000 keys of five values each (about 1.5 MB, a start of the agent took minutes when this was quadratic): read
// and written in linear time, well inside the test's time-out.
TEST_F(Registry, ALargeHiveIsReadAndWrittenInLinearTime)
{
    // 100,000 values in all. A lookup in the last key, a change in the first and a new key must
    // all finish within the test's time limit.
    constexpr int kKeys = 20000;
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (int key = 0; key < kKeys; ++key) {
        text += "[HKEY_CURRENT_USER\\Software\\Many\\Key" + std::to_string(key) + "]\n";
        for (int value = 0; value < 5; ++value)
            text += "\"Value" + std::to_string(value) + "\"=dword:0000000" + std::to_string(value) + "\n";
    }
    WriteFile(userFile, text);
    // A lower-case lookup reaches the last key's last value.
    EXPECT_TRUE(*RegQueryValue(Hive::CurrentUser, u"software\\many\\key19999", u"value4") == RegValue::Dword(4));
    ASSERT_TRUE(RegSetValue(Hive::CurrentUser, u"Software\\Many\\Key0", u"Value0", RegValue::Dword(5)));
    // Key20000 does not exist yet, so this write adds a whole section to the large file.
    ASSERT_TRUE(
        RegSetValue(Hive::CurrentUser, u"Software\\Many\\Key" + std::u16string(u"20000"), u"New", RegValue::Dword(1)));
    EXPECT_TRUE(*RegQueryValue(Hive::CurrentUser, u"Software\\Many\\Key0", u"Value0") == RegValue::Dword(5));
    EXPECT_TRUE(RegKeyExists(Hive::CurrentUser, u"Software\\Many\\Key20000"));
}

// A FIFO (or anything but a regular file) in a hive's place is neither waited on, read nor written over.
TEST_F(Registry, AFifoInPlaceOfTheFileIsRefusedWithoutWaiting)
{
    // The file is written first so its folder exists, then replaced by a FIFO. Opening a FIFO for
    // reading blocks until a writer appears, so the calls below must not open it that way.
    WriteFile(userFile, "");
    ASSERT_EQ(::unlink(userFile.c_str()), 0);
    ASSERT_EQ(::mkfifo(userFile.c_str(), 0600), 0);
    EXPECT_EQ(RegQueryValue(Hive::CurrentUser, u"Software\\Orvanta", u"Mode"), std::nullopt);
    // The refused read makes even the top-level key look absent.
    EXPECT_FALSE(RegKeyExists(Hive::CurrentUser, u"Software"));
    // The write fails, and lstat then shows that the FIFO is still there rather than a regular
    // file.
    EXPECT_FALSE(RegSetValue(Hive::CurrentUser, u"Software\\Orvanta", u"Mode", RegValue::Dword(1)));
    struct stat info {};
    ASSERT_EQ(::lstat(userFile.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing)
{
    const std::string helper = testing_support::HelperPath("platform_helper");
    // Two helper processes each set 60 values under Software\Race at the same time. All 120 must
    // be present afterwards, so neither process may rewrite the file from a reading taken before
    // the other's write.
    testing_support::ChildProcess first({helper, "regwrite", "first", "60"});
    testing_support::ChildProcess second({helper, "regwrite", "second", "60"});
    ASSERT_TRUE(first.Started() && second.Started());
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(second.Wait(), 0);
    for (int i = 0; i < 60; ++i) {
        for (const char* prefix : {"first", "second"}) {
            auto value = RegQueryValue(Hive::CurrentUser, u"Software\\Race", FromNative(prefix + std::to_string(i)));
            ASSERT_TRUE(value.has_value()) << prefix << i;
            EXPECT_TRUE(*value == RegValue::Dword(static_cast<std::uint32_t>(i)));
        }
    }
}

TEST_F(Registry, UnwritableMachineHiveFailsCleanly)
{
    // No folder can be created under /proc, so the machine hive cannot be written. The set fails,
    // and afterwards nothing can be read there.
    setenv("XDG_CONFIG_DIRS", "/proc/orvanta-nowhere", 1);
    EXPECT_FALSE(RegSetValue(Hive::LocalMachine, u"Software\\Orvanta", u"InstallDir", RegValue::String(u"/x")));
    EXPECT_EQ(RegQueryValue(Hive::LocalMachine, u"Software\\Orvanta", u"InstallDir"), std::nullopt);
}

} // namespace
