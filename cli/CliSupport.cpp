#include "cli/CliSupport.h"

#include <iostream>

#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "core/VaultPaths.h"
#include "platform/Folders.h"
#include "platform/Terminal.h"
#include "platform/Text.h"

namespace cli {

int Fail(int code, const std::string& message)
{
    std::cerr << "orvanta: " << message << '\n';
    return code;
}

std::string Out(const std::u16string& text)
{
    return platform::ToAnsi(text);
}

std::u16string In(const std::string& text)
{
    return platform::FromAnsi(text);
}

int CheckLoggedOn()
{
    if (!SessionKeyMapping::IsHeld())
        return Fail(kUserError, "the tray agent is not running: start Warden, then log on");
    if (!SessionKeyMapping::IsLoggedOn())
        return Fail(kUserError, "not logged on: run 'orvanta logon' first");
    return 0;
}

bool ReadSecret(const std::string& prompt, bool fromStdin, std::u16string& secret)
{
    if (!fromStdin && !platform::StdinIsTerminal()) {
        Fail(kUserError, "no terminal to read from: pass --password-stdin to read standard input");
        return false;
    }
    switch (platform::ReadSecretLine(fromStdin ? std::string() : prompt, secret)) {
    case platform::SecretLine::Read:
        return true;
    case platform::SecretLine::TooLong:
        Fail(kUserError, "the line on standard input is too long: at most " +
                             std::to_string(platform::kMaxSecretLine) + " bytes are read");
        return false;
    case platform::SecretLine::Nothing:
        break;
    }
    Fail(kUserError, "nothing to read on standard input");
    return false;
}

std::u16string VaultPath()
{
    std::u16string path;
    if (!VaultPaths::GetDatabasePath(path))
        path.clear();
    return path;
}

std::u16string FavoritesRoot()
{
    const auto folder = platform::FavoritesFolder();
    return folder ? *folder + platform::kPathSeparator : std::u16string();
}

void LoadTable(SiteTable& table)
{
    table.Open();
    table.Load(FavoritesRoot());
}

} // namespace cli
