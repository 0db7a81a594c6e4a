// generate: a random password or passphrase, or the strength of a given password.
#include <CLI/CLI.hpp>

#include <zxcvbn.h>

#include <cmath>
#include <iostream>
#include <memory>

#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/GenerateSupport.h"
#include "core/PasswordGenerator.h"
#include "core/RandomSource.h"
#include "platform/Secure.h"
#include "platform/Terminal.h"
#include "platform/Text.h"

namespace cli {
namespace {

// password and passphrase hold what the parser writes for each kind of secret. noSymbols is mapped
// into password.symbols later, and words is not bound to any option: the callback sets it from
// whether --words or --separator was given.
struct GenerateOptions {
    PasswordOptions password;
    PassphraseOptions passphrase;
    bool noSymbols = false;
    bool words = false;
    bool check = false;
};

// Rates a bit count: below 40 is weak, 40 up to 64 fair, 64 up to 100 good, and 100 or more
// strong.
const char* Rating(double bits)
{
    if (bits < 40)
        return "weak";
    if (bits < 64)
        return "fair";
    if (bits < 100)
        return "good";
    return "strong";
}

void SayStrength(double bits, const char* how)
{
    // Bits are rounded down for printing but rated unrounded, so 99.7 prints "99 bits (good,
    // ...)".
    std::cerr << "strength: " << static_cast<long>(std::floor(bits)) << " bits (" << Rating(bits) << ", " << how
              << ")\n";
}

int Check()
{
    std::u16string password;
    ScopedWipe wipe(password);
    // When standard input is not a terminal it is read as-is, with no prompt; from a terminal the
    // password is typed without echo.
    if (!ReadSecret("Password to rate: ", !platform::StdinIsTerminal(), password))
        return kUserError;
    // zxcvbn takes narrow text, so the password is converted, and the converted copy is wiped as
    // well.
    std::string bytes = platform::ToAnsi(password);
    ScopedWipe wipeBytes(bytes);
    // With no user dictionary and no match details asked for, only the entropy estimate in bits is
    // returned.
    const double bits = ZxcvbnMatch(bytes.c_str(), nullptr, nullptr);
    SayStrength(bits, "as estimated by zxcvbn");
    return kSuccess;
}

int Generate(const GenerateOptions& options)
{
    if (options.check)
        return Check();
    std::string secret;
    ScopedWipe wipe(secret);
    double bits = 0;
    if (!GenerateSecret(options.words, options.password, options.passphrase, secret, bits))
        return kUserError;
    // Only the secret goes to standard output and the strength goes to standard error, so a pipe
    // takes the secret alone.
    std::cout << secret << std::endl;
    SayStrength(bits, "of the generator");
    return kSuccess;
}

} // namespace

// Refuses bad options first, with exit 1 and the generator's own reason. It then reports a failure
// of the system random source as exit 2. The bits come from the options alone, not from the text
// produced.
bool GenerateSecret(bool words, const PasswordOptions& password, const PassphraseOptions& passphrase,
                    std::string& secret, double& bits)
{
    const std::string refusal = words ? PasswordGenerator::Refusal(passphrase) : PasswordGenerator::Refusal(password);
    if (!refusal.empty()) {
        Fail(kUserError, refusal);
        return false;
    }
    SystemRandom random;
    PasswordGenerator generator(random);
    if (!(words ? generator.Passphrase(passphrase, secret) : generator.Password(password, secret))) {
        Fail(kVaultError, "the system's random generator gave no randomness");
        return false;
    }
    bits = words ? PasswordGenerator::PassphraseBits(passphrase) : PasswordGenerator::PasswordBits(password);
    return true;
}

CliCommand GenerateCommand()
{
    return {"generate",
            "Print a random password (20 characters of upper and lower case letters, digits and symbols, at least "
            "one of each, no look-alikes) or, with --words or --separator, a passphrase (7 words of the EFF large "
            "word list); its strength in bits goes to standard error. With --check, rate a password read from "
            "standard input instead.",
            CliCommand::Operand::None, [](CLI::App& command) {
                auto options = std::make_shared<GenerateOptions>();
                CLI::Option* length = command.add_option("--length", options->password.length,
                                                         "The password's length in characters (default 20).");
                CLI::Option* noSymbols =
                    command.add_flag("--no-symbols", options->noSymbols, "Letters and digits only.");
                CLI::Option* words =
                    command.add_option("--words", options->passphrase.words, "A passphrase of N words (default 7).");
                CLI::Option* separator = command.add_option("--separator", options->passphrase.separator,
                                                            "What goes between the words (default a space).");
                CLI::Option* check = command.add_flag(
                    "--check", options->check,
                    "Rate the password on standard input (one line; from a terminal, typed without echo).");
                // The passphrase options exclude the password options, and --check excludes all
                // four, so the parser rejects any mix before the callback runs.
                for (CLI::Option* passphrase : {words, separator})
                    passphrase->excludes(length)->excludes(noSymbols);
                for (CLI::Option* option : {length, noSymbols, words, separator})
                    check->excludes(option);
                // words and separator are captured so their count() can tell whether they were
                // given; their values alone cannot, because a default value looks the same as a
                // given one.
                return std::function<int()>([options, words, separator] {
                    // Symbols are set only after parsing, from the flag; a passphrase ignores
                    // this.
                    options->password.symbols = !options->noSymbols;
                    options->words = words->count() != 0 || separator->count() != 0;
                    return Generate(*options);
                });
            }};
}

} // namespace cli
