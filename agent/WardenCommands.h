#pragma once
// The commands a second start hands to the running agent over its command channel, one table for the command
// line, the channel's words and the desktop entry's actions ("Warden --edit" is the action Edit). Started
// without an argument, a second start asks the running agent to show its menu.
#include <optional>
#include <string_view>

namespace WardenCommands {

enum class Command { ShowMenu, Logon, Logoff, Edit, Options };

struct Entry {
    Command command;
    std::string_view argument; // on the command line
    std::string_view word;     // on the channel
};

inline constexpr Entry kTable[] = {
    {Command::ShowMenu, "", "menu"},
    {Command::Logon, "--logon", "logon"},
    {Command::Logoff, "--logoff", "logoff"},
    {Command::Edit, "--edit", "edit"},
    {Command::Options, "--options", "options"},
};

// The channel's name in the user's runtime folder.
inline constexpr const char16_t* kChannelName = u"orvanta-agent.socket";

inline std::optional<Command> FromArgument(std::string_view argument)
{
    for (const Entry& entry : kTable) {
        if (entry.argument == argument)
            return entry.command;
    }
    return std::nullopt;
}

inline std::optional<Command> FromWord(std::string_view word)
{
    for (const Entry& entry : kTable) {
        if (entry.word == word)
            return entry.command;
    }
    return std::nullopt;
}

inline std::string_view WordOf(Command command)
{
    for (const Entry& entry : kTable) {
        if (entry.command == command)
            return entry.word;
    }
    return {};
}

} // namespace WardenCommands
