/*
 * Draws passwords and passphrases from the injected random source and rates their strength.
 * Password joins the chosen classes into one alphabet, draws each character evenly, and draws the
 * whole string again until every class appears. Passphrase draws word indexes from the EFF large
 * list. Both run the options through Refusal first, wipe `out` on every failure, and manage the
 * buffer's capacity themselves. PasswordBits counts the strings holding every class, and
 * PassphraseBits multiplies words by bits per word.
 */
#include "core/PasswordGenerator.h"

#include <algorithm>
#include <cmath>

#include "core/EffWordList.h"
#include "core/RandomSource.h"
#include "platform/Secure.h"

namespace {

// The four classes have 24, 24, 8 and 27 characters: 83 in all with symbols, 56 without.
constexpr std::string_view kUpper = "ABCDEFGHJKLMNPQRSTUVWXYZ"; // no I, O
constexpr std::string_view kLower = "abcdefghijkmnpqrstuvwxyz"; // no l, o
constexpr std::string_view kDigits = "23456789";                // no 0, 1
// No quotes, back quote, back slash or bar: look-alikes, and the characters that shells and forms mangle.
constexpr std::string_view kSymbols = "!#$%&()*+,-./:;<=>?@[]^_{}~";

// The classes share no characters, so each must be found on its own.
bool HasEvery(const std::string& text, const std::vector<std::string_view>& classes)
{
    return std::all_of(classes.begin(), classes.end(), [&text](std::string_view characters) {
        return text.find_first_of(characters) != std::string::npos;
    });
}

} // namespace

std::vector<std::string_view> PasswordGenerator::Classes(const PasswordOptions& options)
{
    std::vector<std::string_view> classes = {kUpper, kLower, kDigits};
    if (options.symbols)
        classes.push_back(kSymbols);
    return classes;
}

std::string PasswordGenerator::Refusal(const PasswordOptions& options)
{
    const int classes = static_cast<int>(Classes(options).size());
    // With symbols there are 4 classes, so a length of 3 is refused.
    if (options.length < classes)
        return "a password of " + std::to_string(options.length) + " characters cannot hold one of each of the " +
               std::to_string(classes) + " character classes: ask for at least " + std::to_string(classes);
    if (options.length > kMaxLength)
        return "a password may have at most " + std::to_string(kMaxLength) + " characters";
    return {};
}

std::string PasswordGenerator::Refusal(const PassphraseOptions& options)
{
    if (options.words < 1 || options.words > kMaxWords)
        return "a passphrase has 1 to " + std::to_string(kMaxWords) + " words";
    if (options.separator.size() > kMaxSeparator)
        return "the separator may have at most " + std::to_string(kMaxSeparator) + " bytes";
    // Bytes below 0x20 and DEL are refused; bytes of 0x80 and above pass because of the unsigned
    // cast.
    if (std::any_of(options.separator.begin(), options.separator.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
        return "the separator may not hold control characters";
    return {};
}

bool PasswordGenerator::Password(const PasswordOptions& options, std::string& out)
{
    // Clears any earlier content so that every false return leaves `out` empty.
    SecureWipe(out);
    if (!Refusal(options).empty())
        return false;
    const std::vector<std::string_view> classes = Classes(options);
    std::string alphabet;
    for (std::string_view characters : classes)
        alphabet += characters;
    const auto length = static_cast<std::size_t>(options.length);
    out.reserve(length); // no reallocation leaves a copy behind
    // Expected draws stay below two for the default options; the bound only guards against a broken source.
    for (int attempt = 0; attempt < 100000; ++attempt) {
        out.clear();
        for (std::size_t i = 0; i < length; ++i) {
            std::uint32_t index = 0;
            if (!source_.UniformBelow(static_cast<std::uint32_t>(alphabet.size()), index)) {
                SecureWipe(out);
                return false;
            }
            out.push_back(alphabet[index]);
        }
        if (HasEvery(out, classes))
            return true;
        // Wipes the rejected draw before the next attempt's clear; the reserved buffer is reused.
        SecureWipe(out.data(), out.size());
    }
    // Reached only after 100000 draws that each missed a class.
    SecureWipe(out);
    return false;
}

bool PasswordGenerator::Passphrase(const PassphraseOptions& options, std::string& out)
{
    SecureWipe(out);
    if (!Refusal(options).empty())
        return false;
    const std::vector<std::string_view>& words = EffLargeWordList();
    // A first guess at the size; the loop below grows the buffer further when a word would not
    // fit.
    out.reserve(static_cast<std::size_t>(options.words) * (9 + options.separator.size()) + 16);
    for (int i = 0; i < options.words; ++i) {
        std::uint32_t index = 0;
        if (!source_.UniformBelow(static_cast<std::uint32_t>(words.size()), index)) {
            SecureWipe(out);
            return false;
        }
        if (i != 0)
            out += options.separator;
        const std::string_view word = words[index];
        if (out.size() + word.size() > out.capacity()) // a reallocation would leave a copy in the old buffer
            out.reserve(2 * out.capacity() + word.size());
        out += word;
    }
    return true;
}

double PasswordGenerator::PasswordBits(const PasswordOptions& options)
{
    if (!Refusal(options).empty())
        return 0;
    // Strings that hold every class, by inclusion and exclusion over the classes left out:
    // sum over subsets S of (-1)^|S| (n - |chars of S|)^length, taken relative to n^length so that it stays finite.
    const std::vector<std::string_view> classes = Classes(options);
    double alphabet = 0;
    for (std::string_view characters : classes)
        alphabet += static_cast<double>(characters.size());
    double share = 0;
    // Bit i set means class i is left out; with 4 classes there are 16 subsets, and the empty
    // subset adds 1.
    for (unsigned subset = 0; subset < (1u << classes.size()); ++subset) {
        double left = alphabet;
        int sign = 1;
        for (std::size_t i = 0; i < classes.size(); ++i)
            if (subset & (1u << i)) {
                left -= static_cast<double>(classes[i].size());
                sign = -sign;
            }
        // For example, length 20 with the digits left out adds -(75/83)^20, about -0.13.
        share += sign * std::pow(left / alphabet, options.length);
    }
    // This is log2 of n^length times the share. At the defaults, 20 × log2(83), about 127.5, plus
    // log2(0.87), about -0.2, gives about 127.3 bits.
    return options.length * std::log2(alphabet) + std::log2(share);
}

double PasswordGenerator::PassphraseBits(const PassphraseOptions& options)
{
    if (!Refusal(options).empty())
        return 0;
    // For the list's 7776 words, each word adds about 12.9 bits, so 7 words give about 90.5.
    return options.words * std::log2(static_cast<double>(EffLargeWordList().size()));
}
