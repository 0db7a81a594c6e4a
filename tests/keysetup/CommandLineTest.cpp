/*
 * Checks keysmith::SplitCommandLine against fixed lines, and checks that JoinCommandLine builds a
 * line that splits back into the intended arguments. Each group is a value-parameterised suite
 * whose case name becomes the test name and is printed by PrintTo. Cases cover quoting, runs of
 * blanks and tabs, empty and unclosed quotes, non-ASCII text and the limit of 25 pieces.
 */
#include "keysetup/CommandLine.h"

#include <gtest/gtest.h>

using keysmith::JoinCommandLine;
using keysmith::SplitCommandLine;
using Arguments = std::vector<std::u16string>;

namespace {

struct SplitCase {
    const char* name;
    std::u16string line;
    Arguments expected;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsAsTheToolReadsIt)
{
    // Compares the whole argument vector, so both count and order matter.
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().expected);
}

// Names cycle from pa to pz: Pieces(3) gives pa, pb, pc, and piece 27 is pa again.
Arguments Pieces(int count)
{
    Arguments pieces;
    for (int i = 0; i < count; ++i)
        pieces.push_back(u"p" + std::u16string(1, char16_t(u'a' + i % 26)));
    return pieces;
}

// Every piece is followed by a blank, so each line ends in a trailing blank that the split must
// ignore.
std::u16string Line(const Arguments& pieces)
{
    std::u16string line;
    for (const auto& piece : pieces)
        line += piece + u" ";
    return line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    ::testing::Values(
        SplitCase{"ProgramOnly", u"/opt/orvanta/Keysmith", {u"/opt/orvanta/Keysmith"}},
        SplitCase{"QuotedFolderWithBlanks",
                  u"\"/opt/Orvanta Suite/Keysmith\" \"/opt/Orvanta Suite\"",
                  {u"/opt/Orvanta Suite/Keysmith", u"/opt/Orvanta Suite"}},
        SplitCase{"RunsOfBlanksAndTabs", u"  Keysmith \t /opt/x   ", {u"Keysmith", u"/opt/x"}},
        SplitCase{"QuotesInsideAnArgument", u"Keysmith /opt/\"my folder\"/x", {u"Keysmith", u"/opt/my folder/x"}},
        SplitCase{"EmptyQuotedArgument", u"Keysmith \"\"", {u"Keysmith", u""}},
        SplitCase{"UnclosedQuoteRunsToTheEnd", u"Keysmith \"/opt/my folder ", {u"Keysmith", u"/opt/my folder "}},
        SplitCase{"EmptyLine", u"", {}}, SplitCase{"TwentyFivePiecesKept", Line(Pieces(25)), Pieces(25)},
        SplitCase{"PiecesPastTwentyFiveDropped", Line(Pieces(30)), Pieces(25)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct JoinCase {
    const char* name;
    Arguments argv;
    Arguments expected; // what the tool then reads
};

void PrintTo(const JoinCase& c, std::ostream* os)
{
    *os << c.name;
}

class JoinCommandLineTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinCommandLineTest, RebuiltLineSplitsBackToTheArguments)
{
    // Round trip: the joined line must split into `expected`, which differs from argv only where
    // an argument carried its own quotes.
    EXPECT_EQ(SplitCommandLine(JoinCommandLine(GetParam().argv)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinCommandLineTest,
    ::testing::Values(
        JoinCase{"PlainFolder", {u"/bin/Keysmith", u"/opt/orvanta"}, {u"/bin/Keysmith", u"/opt/orvanta"}},
        JoinCase{"FolderWithBlanks",
                 {u"/my bin/Keysmith", u"/opt/Orvanta Suite"},
                 {u"/my bin/Keysmith", u"/opt/Orvanta Suite"}},
        JoinCase{"EmptyArgumentStaysEmpty", {u"Keysmith", u"", u"x"}, {u"Keysmith", u"", u"x"}},
        // An installer that quotes the folder itself, as it would on a command line.
        JoinCase{"AlreadyQuotedFolder", {u"Keysmith", u"\"/opt/Orvanta Suite\""}, {u"Keysmith", u"/opt/Orvanta Suite"}},
        JoinCase{
            "NonAsciiFolder", {u"Keysmith", u"/opt/\u00d6rvanta \u5bc6"}, {u"Keysmith", u"/opt/\u00d6rvanta \u5bc6"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
