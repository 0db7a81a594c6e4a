/*
 * Tests DelimitedSheet's text rules and its file handling. The text rules are how JoinRow quotes
 * fields, how SplitRow chooses among three ways to split a row, and how ReadBytes cuts
 * little-endian UTF-16 bytes into rows at CR LF only. The file tests cover a new file holding only
 * a header, batched writes versus immediate writes, a round trip of characters outside the basic
 * plane, a missing or empty file, and a failed write. The Utf16 helper builds the same byte layout
 * the sheet reads and writes, so expected file contents can be compared byte for byte.
 */
#include "core/DelimitedSheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/Text.h"
#include "tests/helpers/TempHome.h"

namespace {

using Fields = DelimitedSheet::Fields;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Writes each UTF-16 code unit as two bytes, low byte first, so u"ab" becomes 'a', 0, 'b', 0;
// surrogate pairs pass through as their two units.
std::string Utf16(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

struct WriteCase {
    const char* what;
    Fields fields;
    std::u16string row;
};

TEST(DelimitedSheetTest, WritingRuleQuotesEveryFieldAndEscapesNothing)
{
    const WriteCase cases[] = {
        {"plain", {u"a", u"b"}, u"\"a\",\"b\""},
        {"one field", {u"SSONAME"}, u"\"SSONAME\""},
        {"empty fields", {u"", u""}, u"\"\",\"\""},
        {"quotes and commas unchanged", {u"x\"y", u"1,2", u"\",\""}, u"\"x\"y\",\"1,2\",\"\",\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DelimitedSheet::JoinRow(c.fields, u","), c.row) << c.what;
}

struct ReadCase {
    const char* what;
    std::u16string row;
    Fields fields;
};

TEST(DelimitedSheetTest, ReadingRuleThreeCases)
{
    // SplitRow splits at quote-comma-quote when the row has one, and otherwise at plain commas; a
    // row with neither is one field, losing its quotes only when it both starts and ends with one.
    const ReadCase cases[] = {
        // 1: split at every quote-comma-quote, enclosing quotes dropped
        {"quoted row", u"\"n\",\"u\",\"1\",\"dg==\"", {u"n", u"u", u"1", u"dg=="}},
        {"field holding \",\" splits there", u"\"n\",\"x\",\"y\",\"1\",\"v\"", {u"n", u"x", u"y", u"1", u"v"}},
        {"field ending with \",", u"\"ab\",\",\"c\"", {u"ab", u",\"c"}},
        {"field starting with ,\"", u"\"a\",\",\"b\"", {u"a", u",\"b"}},
        {"other quotes and commas survive", u"\"a\"b\",\"1,2\"", {u"a\"b", u"1,2"}},
        {"empty first field", u"\"\",\"x\"", {u"", u"x"}},
        // 2: plain commas, quotes kept
        {"row without quotes", u"n,u,1,dg==", {u"n", u"u", u"1", u"dg=="}},
        {"quotes kept without quote-comma-quote", u"\"a,b\"", {u"\"a", u"b\""}},
        {"trailing comma", u"a,", {u"a", u""}},
        // 3: one field
        {"quoted single field", u"\"abc\"", {u"abc"}},
        {"bare single field", u"abc", {u"abc"}},
        {"quote not at the end stays", u"\"a\"x", {u"\"a\"x"}},
        {"lone quote", u"\"", {u""}},
        {"empty row", u"", {u""}},
    };
    for (const auto& c : cases) {
        // The vector is seeded with a stale value to show that SplitRow replaces its contents
        // rather than appending.
        Fields fields = {u"left over"};
        DelimitedSheet::SplitRow(c.row, u",", fields);
        EXPECT_EQ(fields, c.fields) << c.what;
    }
}

struct RowsCase {
    const char* what;
    std::u16string text;
    std::vector<std::u16string> rows;
};

TEST(DelimitedSheetTest, RowsSplitAtCrLfOnly)
{
    const RowsCase cases[] = {
        {"every row ended", u"a\r\nb\r\n", {u"a", u"b"}},
        {"last row without CR LF", u"a\r\nb", {u"a", u"b"}},
        {"empty line is an empty row", u"a\r\n\r\nb\r\n", {u"a", u"", u"b"}},
        {"empty last line", u"a\r\n\r\n", {u"a", u""}},
        {"lone LF and CR stay in the row", u"a\nb\rc\r\n", {u"a\nb\rc"}},
        {"empty file", u"", {}},
    };
    for (const auto& c : cases) {
        DelimitedSheet sheet;
        // Rows end only at CR followed by LF, and a final row without CR LF still counts.
        sheet.ReadBytes(Utf16(c.text));
        std::vector<std::u16string> rows;
        // Rows are numbered from 1 to RowCount.
        for (std::size_t n = 1; n <= sheet.RowCount(); ++n)
            rows.push_back(sheet.RowText(n));
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    DelimitedSheet odd;
    odd.ReadBytes(Utf16(u"ab") + "x"); // an odd last byte is no code unit
    ASSERT_EQ(odd.RowCount(), 1u);
    EXPECT_EQ(odd.RowText(1), u"ab");
}

class DelimitedSheetFileTest : public testing::Test {
protected:
    std::string Path(const char* name) const { return home_.Root() + "/" + name; }
    static std::u16string U(const std::string& path) { return platform::FromNative(path); }
    testing_support::TempHome home_;
};

TEST_F(DelimitedSheetFileTest, HeaderAloneIs64BytesOwnerOnly)
{
    const std::string path = Path("b.orva");
    DelimitedSheet sheet;
    sheet.NewFile(U(path), u",");
    sheet.BeginBatch();
    sheet.SetHeader({u"SSONAME", u"URL", u"AUTO", u"VALUE"});
    EXPECT_FALSE(std::filesystem::exists(path)) << "a batch writes nothing before WriteFile";
    ASSERT_TRUE(sheet.WriteFile());
    const std::string bytes = ReadFile(path);
    // The header row is 30 code units, and CR LF makes 32; at two bytes each that gives 64 bytes,
    // with no byte-order mark in front.
    EXPECT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes, Utf16(u"\"SSONAME\",\"URL\",\"AUTO\",\"VALUE\"\r\n"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Only the owner may read and write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DelimitedSheetFileTest, WithoutBatchEveryChangeIsWrittenAtOnce)
{
    const std::string path = Path("b.orva");
    WriteFile(path, Utf16(u"old\r\n"));
    DelimitedSheet sheet;
    ASSERT_TRUE(sheet.OpenFile(U(path), u","));
    EXPECT_EQ(sheet.RowCount(), 1u);
    // Without BeginBatch, ClearAll empties the file on disk at once, and AppendRow rewrites it
    // right after.
    sheet.ClearAll();
    EXPECT_EQ(ReadFile(path).size(), 0u);
    sheet.AppendRow({u"a"});
    EXPECT_EQ(ReadFile(path), Utf16(u"\"a\"\r\n"));
}

TEST_F(DelimitedSheetFileTest, SurrogatePairsAndOtherScriptsSurvive)
{
    const std::string path = Path("b.orva");
    const Fields row = {u"\U0001F600 smile", u"\u00fc\u4e2d", u"\U00010348"};
    {
        DelimitedSheet sheet;
        sheet.NewFile(U(path), u",");
        sheet.BeginBatch();
        sheet.AppendRow(row);
        ASSERT_TRUE(sheet.WriteFile());
    }
    DelimitedSheet read;
    ASSERT_TRUE(read.OpenFile(U(path), u","));
    Fields fields;
    // GetRow is 1-based and returns false for row 0 and for any row past RowCount.
    ASSERT_TRUE(read.GetRow(1, fields));
    EXPECT_EQ(fields, row);
    EXPECT_FALSE(read.GetRow(2, fields));
    EXPECT_FALSE(read.GetRow(0, fields));
}

TEST_F(DelimitedSheetFileTest, MissingFileGivesNoRowsAndFalse)
{
    DelimitedSheet sheet;
    // A missing file makes OpenFile return false, while an existing empty file returns true; both
    // leave no rows.
    EXPECT_FALSE(sheet.OpenFile(U(Path("none.orva")), u","));
    EXPECT_EQ(sheet.RowCount(), 0u);
    WriteFile(Path("empty.orva"), "");
    EXPECT_TRUE(sheet.OpenFile(U(Path("empty.orva")), u","));
    EXPECT_EQ(sheet.RowCount(), 0u);
}

TEST_F(DelimitedSheetFileTest, FailedWriteLeavesNoFileBehind)
{
    DelimitedSheet sheet;
    sheet.NewFile(U(Path("missing-folder/b.orva")), u",");
    sheet.BeginBatch();
    sheet.AppendRow({u"a"});
    EXPECT_FALSE(sheet.WriteFile());
    // WriteFile returns false and does not create the absent parent folder.
    EXPECT_FALSE(std::filesystem::exists(Path("missing-folder")));
}

} // namespace
