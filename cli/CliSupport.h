#pragma once
// What the commands of the tool share: exit codes, the one-line error, text conversion, the logon check, reading a
// secret from the terminal or standard input, and opening the site table.
#include <cstdint>
#include <string>

class SiteTable;

namespace cli {

constexpr int kSuccess = 0;
constexpr int kUserError = 1;
constexpr int kVaultError = 2;

// Writes "orvanta: <message>" to standard error and returns `code`.
int Fail(int code, const std::string& message);

std::string Out(const std::u16string& text);
std::u16string In(const std::string& text);

// 0 when site values can be read and written now, else the exit code after saying why.
int CheckLoggedOn();

// Reads one line without echo from the terminal (after `prompt`) or, with `fromStdin`, from standard input.
// false after saying why.
bool ReadSecret(const std::string& prompt, bool fromStdin, std::u16string& secret);

std::u16string VaultPath();
std::u16string FavoritesRoot();
void LoadTable(SiteTable& table);

// "1 second", "10 seconds".
std::string Seconds(std::uint32_t seconds);

// The loaded site a command means by `query` (see FindSite): its index, or the exit code after saying why not
// (none; several, listed on standard error).
int ResolveSite(const SiteTable& table, const std::string& query, int& index);

} // namespace cli
