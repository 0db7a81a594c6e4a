#pragma once
// Random passwords and passphrases for new sites. A password is drawn evenly from all strings of the chosen
// length over the chosen character classes that hold at least one character of every class (a draw that misses a
// class is drawn again whole, which keeps every such string equally likely). Characters that are easily taken for
// one another (0 O o, 1 l I |, quotes) are left out. A passphrase is words drawn evenly and independently from
// the EFF large word list.
#include <string>
#include <string_view>
#include <vector>

class RandomSource;

struct PasswordOptions {
    int length = 20;
    bool symbols = true; // upper, lower and digits are always in
};

struct PassphraseOptions {
    int words = 7;
    std::string separator = " ";
};

class PasswordGenerator {
public:
    static constexpr int kMaxLength = 1000;
    static constexpr int kMaxWords = 100;
    static constexpr std::size_t kMaxSeparator = 16;

    explicit PasswordGenerator(RandomSource& source) : source_(source) {}

    // The character classes the options draw from, in a fixed order.
    static std::vector<std::string_view> Classes(const PasswordOptions& options);

    // Why the options cannot be met (for the user, one line), or empty when they can.
    static std::string Refusal(const PasswordOptions& options);
    static std::string Refusal(const PassphraseOptions& options);

    // false, `out` empty, when the options are refused or no randomness could be had.
    [[nodiscard]] bool Password(const PasswordOptions& options, std::string& out);
    [[nodiscard]] bool Passphrase(const PassphraseOptions& options, std::string& out);

    // The strength of what the options give, in bits: log2 of the number of equally likely results.
    static double PasswordBits(const PasswordOptions& options);
    static double PassphraseBits(const PassphraseOptions& options);

private:
    RandomSource& source_;
};
