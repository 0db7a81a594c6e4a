/*
 * Splits a line into arguments on blanks, with double quotes toggling a quoted stretch, and
 * rebuilds such a line from an argument vector.
 */
#include "keysetup/CommandLine.h"

namespace keysmith {

namespace {
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}
} // namespace

std::vector<std::u16string> SplitCommandLine(const std::u16string& line, std::size_t maxArguments)
{
    std::vector<std::u16string> arguments;
    std::size_t i = 0;
    // Stops at maxArguments, and the rest of the line is ignored.
    while (i < line.size() && arguments.size() < maxArguments) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            break;
        std::u16string argument;
        bool quoted = false;
        // A quote toggles the state anywhere in a piece, so a"b c"d yields ab cd; a lone "" yields
        // an empty argument.
        for (; i < line.size() && (quoted || !IsBlank(line[i])); ++i) {
            if (line[i] == u'"')
                quoted = !quoted;
            else
                argument += line[i];
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& arguments)
{
    std::u16string line;
    for (const auto& argument : arguments) {
        if (!line.empty())
            line += u' ';
        const bool hasQuote = argument.find(u'"') != std::u16string::npos;
        // An argument holding a quote is left bare, as its own quotes are taken as its quoting.
        const bool needsQuotes =
            !hasQuote && (argument.empty() || argument.find_first_of(u" \t") != std::u16string::npos);
        if (needsQuotes)
            line += u'"' + argument + u'"';
        else
            line += argument;
    }
    return line;
}

} // namespace keysmith
