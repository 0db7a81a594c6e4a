/*
 * Tests PasswordGenerator and the RandomSource draws beneath it: exact rejection sampling traced
 * byte by byte, password length and class coverage, refusal of options out of range, passphrase
 * words from the EFF large list, the strength formulas, failure when randomness runs out, and
 * chi-square checks of uniformity. ScriptedRandom supplies known bytes where a test needs exact
 * draws or a source that runs dry; the other tests use SystemRandom. PasswordGenerator takes its
 * source at construction, while Classes, Refusal and the Bits functions are static and need no
 * generator.
 */
#include "core/PasswordGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/EffWordList.h"
#include "core/RandomSource.h"

namespace {

// Hands out the scripted bytes, then reports that no randomness is left.
class ScriptedRandom : public RandomSource {
public:
    // The bytes are queued in order, so Fill hands them out first in, first out.
    explicit ScriptedRandom(std::vector<std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    bool Fill(std::uint8_t* data, std::size_t size) override
    {
        // A request larger than what is left fails before anything is popped, so a failed Fill
        // consumes nothing.
        if (bytes_.size() < size)
            return false;
        for (std::size_t i = 0; i < size; ++i) {
            data[i] = bytes_.front();
            bytes_.pop_front();
        }
        return true;
    }
    // Lets a test see how many bytes UniformBelow consumed: each 32-bit draw takes four.
    std::size_t Left() const { return bytes_.size(); }

private:
    std::deque<std::uint8_t> bytes_;
};

// Each case gives two draws. When the first falls in the rejected top range, the second is used
// and nothing is left; otherwise the first is used and four bytes remain.
TEST(RandomSourceTest, DrawsInTheIncompleteLastRunAreDrawnAgain)
{
    struct Case {
        std::uint32_t bound;
        std::vector<std::uint8_t> bytes; // 32-bit draws, low byte first
        std::uint32_t expected;
        std::size_t left;
    };
    // With bound 83, the first draw 0xffffffb3 is rejected and the second, 7, gives 7 with 0 bytes
    // left; 0xffffffb2 is accepted at once, gives its remainder, and leaves 4 bytes.
    const Case cases[] = {
        // 2^32 = 3 * 1431655765 + 1: only the very last value is thrown away.
        {3, {0xff, 0xff, 0xff, 0xff, 0x05, 0, 0, 0}, 2, 0},
        {3, {0xfe, 0xff, 0xff, 0xff, 0x05, 0, 0, 0}, 0xfffffffeu % 3, 4},
        // 2^32 = 83 * 51746593 + 77: the 77 highest values go, from 0xffffffb3 up.
        {83, {0xb3, 0xff, 0xff, 0xff, 0x07, 0, 0, 0}, 7, 0},
        {83, {0xb2, 0xff, 0xff, 0xff, 0x07, 0, 0, 0}, 0xffffffb2u % 83, 4},
        // A power of two divides 2^32: nothing is thrown away.
        {256, {0xff, 0xff, 0xff, 0xff}, 0xff, 0},
        {1, {0x12, 0x34, 0x56, 0x78}, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptedRandom source(c.bytes);
        // Preset to a value no case expects, so a call that returns true without writing would be
        // caught.
        std::uint32_t value = 12345;
        ASSERT_TRUE(source.UniformBelow(c.bound, value)) << c.bound;
        EXPECT_EQ(value, c.expected) << c.bound;
        EXPECT_EQ(source.Left(), c.left) << c.bound;
    }
    ScriptedRandom empty({});
    std::uint32_t value = 0;
    // An empty source must report failure rather than hand back a value.
    EXPECT_FALSE(empty.UniformBelow(10, value));
    ScriptedRandom some({1, 2, 3, 4});
    // A bound of zero fails even though four bytes are available.
    EXPECT_FALSE(some.UniformBelow(0, value));
}

TEST(PasswordGeneratorTest, PasswordsHaveTheLengthAndEveryClassAndNoLookAlikes)
{
    struct Case {
        PasswordOptions options;
        std::size_t classes;
    };
    const Case cases[] = {
        {{20, true}, 4}, {{20, false}, 3}, {{4, true}, 4}, {{3, false}, 3}, {{64, true}, 4}, {{1000, false}, 3},
    };
    SystemRandom random;
    PasswordGenerator generator(random);
    for (const Case& c : cases) {
        // With symbols there are four classes, without them three.
        const std::vector<std::string_view> classes = PasswordGenerator::Classes(c.options);
        ASSERT_EQ(classes.size(), c.classes);
        std::string alphabet;
        for (std::string_view characters : classes)
            alphabet += characters;
        // Two hundred passwords per option set, so a class left out only now and then still shows
        // up.
        for (int round = 0; round < 200; ++round) {
            std::string password;
            ASSERT_TRUE(generator.Password(c.options, password));
            ASSERT_EQ(password.size(), static_cast<std::size_t>(c.options.length));
            for (std::string_view characters : classes)
                ASSERT_NE(password.find_first_of(characters), std::string::npos) << password;
            // No character may come from outside the union of the classes.
            ASSERT_EQ(password.find_first_not_of(alphabet), std::string::npos) << password;
            ASSERT_EQ(password.find_first_of("0Oo1lI|'\"`\\ "), std::string::npos) << password;
        }
    }
    // The classes themselves: letters, digits and symbols apart, nothing twice.
    const std::vector<std::string_view> all = PasswordGenerator::Classes({20, true});
    std::string joined;
    for (std::string_view characters : all)
        joined += characters;
    // A set drops duplicates, so equal sizes mean no character sits in two classes.
    EXPECT_EQ(std::set<char>(joined.begin(), joined.end()).size(), joined.size());
    EXPECT_TRUE(std::all_of(all[0].begin(), all[0].end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
    EXPECT_TRUE(std::all_of(all[1].begin(), all[1].end(), [](char c) { return c >= 'a' && c <= 'z'; }));
    EXPECT_TRUE(std::all_of(all[2].begin(), all[2].end(), [](char c) { return c >= '2' && c <= '9'; }));
    EXPECT_TRUE(std::none_of(all[3].begin(), all[3].end(), [](char c) { return std::isalnum(c) != 0; }));
}

TEST(PasswordGeneratorTest, ImpossibleOptionsAreRefused)
{
    // Three characters cannot hold four classes, and 1001 lies just past the 1000 the first test
    // accepts.
    const PasswordOptions passwords[] = {{3, true}, {2, false}, {0, true}, {-5, false}, {1001, true}};
    SystemRandom random;
    PasswordGenerator generator(random);
    for (const PasswordOptions& options : passwords) {
        EXPECT_FALSE(PasswordGenerator::Refusal(options).empty()) << options.length;
        // Prefilled so the check below proves a refusal also clears the output.
        std::string password = "left over";
        EXPECT_FALSE(generator.Password(options, password)) << options.length;
        EXPECT_TRUE(password.empty());
    }
    EXPECT_NE(PasswordGenerator::Refusal(PasswordOptions{3, true}).find("at least 4"), std::string::npos);
    // Zero and 101 words are refused, as are separators holding a newline or a tab and one of
    // seventeen characters.
    const PassphraseOptions phrases[] = {{0, " "}, {101, " "}, {5, "\n"}, {5, "a\tb"}, {5, std::string(17, '-')}};
    for (const PassphraseOptions& options : phrases) {
        EXPECT_FALSE(PasswordGenerator::Refusal(options).empty()) << options.words;
        std::string phrase;
        EXPECT_FALSE(generator.Passphrase(options, phrase)) << options.words;
    }
}

TEST(PasswordGeneratorTest, PassphrasesAreWordsOfTheListBetweenSeparators)
{
    const std::vector<std::string_view>& list = EffLargeWordList();
    ASSERT_EQ(list.size(), 7776u);
    EXPECT_EQ(list.front(), "abacus");
    EXPECT_EQ(list.back(), "zoom");
    const std::set<std::string_view> known(list.begin(), list.end());
    EXPECT_EQ(known.size(), list.size());

    // The cases cover one word, a separator longer than one character, no separator at all, and a
    // two-byte separator.
    const PassphraseOptions cases[] = {{7, " "}, {1, " "}, {4, "."}, {12, "--"}, {3, ""}, {5, "\xc2\xb7"}};
    SystemRandom random;
    PasswordGenerator generator(random);
    for (const PassphraseOptions& options : cases) {
        std::string phrase;
        ASSERT_TRUE(generator.Passphrase(options, phrase));
        if (options.separator.empty()) {
            // Without a separator the phrase cannot be split; the check only expects three
            // characters or more per word.
            EXPECT_GE(phrase.size(), 3u * 3u);
            continue;
        }
        // Cut at the separator; a word of the list holding the separator ("-") would come out in pieces.
        std::vector<std::string> words;
        for (std::size_t start = 0;;) {
            const std::size_t end = phrase.find(options.separator, start);
            // When the separator is not found, end is npos and substr takes the rest of the phrase
            // as the last word.
            words.push_back(phrase.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + options.separator.size();
        }
        ASSERT_EQ(words.size(), static_cast<std::size_t>(options.words)) << phrase;
        for (const std::string& word : words)
            EXPECT_TRUE(known.count(word)) << word;
    }
}

TEST(PasswordGeneratorTest, StrengthCountsTheEquallyLikelyResults)
{
    // Upper 24, lower 24, digits 8, symbols 27.
    EXPECT_NEAR(PasswordGenerator::PassphraseBits({7, " "}), 7 * std::log2(7776.0), 1e-9);
    // Four characters, one of each class: 4! orders of 24 * 24 * 8 * 27.
    EXPECT_NEAR(PasswordGenerator::PasswordBits({4, true}), std::log2(24.0 * 24 * 8 * 27 * 24), 1e-9);
    // Three without symbols: 3! * 24 * 24 * 8.
    EXPECT_NEAR(PasswordGenerator::PasswordBits({3, false}), std::log2(6.0 * 24 * 24 * 8), 1e-9);
    const double bits = PasswordGenerator::PasswordBits({20, true});
    // Requiring one character of each class removes some strings from the 83^20 possible, so the
    // bits fall short of that, but by less than one.
    EXPECT_LT(bits, 20 * std::log2(83.0));
    EXPECT_GT(bits, 20 * std::log2(83.0) - 1);
    // A length that cannot hold every class scores zero bits.
    EXPECT_EQ(PasswordGenerator::PasswordBits({2, true}), 0);
}

TEST(PasswordGeneratorTest, NoRandomnessGivesNoPassword)
{
    // Forty zero bytes are ten 32-bit draws, fewer than a 20-character password needs.
    ScriptedRandom source(std::vector<std::uint8_t>(4 * 10, 0)); // ten draws: half a password
    PasswordGenerator generator(source);
    std::string password;
    EXPECT_FALSE(generator.Password({20, true}, password));
    // The partial result is discarded rather than returned.
    EXPECT_TRUE(password.empty());
    ScriptedRandom none({});
    PasswordGenerator nothing(none);
    EXPECT_FALSE(nothing.Passphrase({7, " "}, password));
    EXPECT_TRUE(password.empty());
}

// The first character of many default passwords. Within its class every character must be equally likely (the
// share of each class is not even: a draw that misses a class is drawn again). A modulo bias or a skewed source
// shows as a chi-square far above what chance gives.
TEST(PasswordGeneratorTest, EveryCharacterOfAClassIsEquallyLikely)
{
    constexpr int kDraws = 50000;
    const PasswordOptions options{20, true};
    const std::vector<std::string_view> classes = PasswordGenerator::Classes(options);
    SystemRandom random;
    PasswordGenerator generator(random);
    std::map<char, int> counts;
    for (int i = 0; i < kDraws; ++i) {
        std::string password;
        ASSERT_TRUE(generator.Password(options, password));
        ++counts[password[0]];
    }
    double chiSquare = 0;
    int freedom = 0;
    for (std::string_view characters : classes) {
        int total = 0;
        for (char c : characters)
            total += counts[c];
        // Expected counts come from each class's own total, because the classes are not equally
        // likely overall.
        const double expected = static_cast<double>(total) / static_cast<double>(characters.size());
        // More than 100 expected per character keeps the chi-square approximation sound.
        ASSERT_GT(expected, 100.0);
        for (char c : characters)
            chiSquare += (counts[c] - expected) * (counts[c] - expected) / expected;
        // Each class loses one degree of freedom because its total is fixed; with classes of 24,
        // 24, 8 and 27 that is 79.
        freedom += static_cast<int>(characters.size()) - 1;
    }
    // The chi-square quantile for a false alarm once in a billion runs (Wilson and Hilferty, z = 6).
    const double k = freedom, z = 6.0;
    // Wilson-Hilferty approximation of the chi-square quantile: k times the cube of (1 - 2/(9k) +
    // z*sqrt(2/(9k))).
    const double threshold = k * std::pow(1 - 2 / (9 * k) + z * std::sqrt(2 / (9 * k)), 3);
    EXPECT_LT(chiSquare, threshold) << "degrees of freedom " << freedom;
}

// The same check over the raw draws, with a bound that does not divide 2^32, where a plain modulo would favour
// the low values.
TEST(PasswordGeneratorTest, UniformDrawsPassAChiSquareTest)
{
    constexpr std::uint32_t kBound = 83;
    constexpr int kDraws = 200000;
    SystemRandom random;
    std::vector<int> counts(kBound, 0);
    for (int i = 0; i < kDraws; ++i) {
        std::uint32_t value = 0;
        ASSERT_TRUE(random.UniformBelow(kBound, value));
        ASSERT_LT(value, kBound);
        ++counts[value];
    }
    // 200000 draws over 83 values is about 2409.6 expected per value.
    const double expected = static_cast<double>(kDraws) / kBound;
    double chiSquare = 0;
    for (int count : counts)
        chiSquare += (count - expected) * (count - expected) / expected;
    const double k = kBound - 1, z = 6.0;
    // With k = 82, 2/(9k) is about 0.00271, its square root about 0.0521, and the bracket about
    // 1.3098; cubed that is 2.247, so the limit is about 184 against a mean of 82.
    EXPECT_LT(chiSquare, k * std::pow(1 - 2 / (9 * k) + z * std::sqrt(2 / (9 * k)), 3));
}

} // namespace
