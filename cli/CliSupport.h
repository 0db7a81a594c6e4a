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

// Writes "orvanta: <message>" to standard error, control characters escaped, and returns `code`.
int Fail(int code, const std::string& message);

std::string Out(const std::u16string& text);
std::u16string In(const std::string& text);

// Text for a human reader on a terminal: names, addresses and user names come from imported files, so a control
// character (C0, DEL, C1) is shown escaped ("\x1b", "\r", "\u009b") instead of reaching the terminal, where it
// could set the title, move the cursor or fake a line. Every human-readable output of the tool goes through it.
std::string Shown(const std::u16string& text);
std::string Shown(const std::string& utf8);

// Whether a name, address or user name would be stored in a form the backup file carries and a terminal shows
// as typed: no control character and no quote-comma-quote, which the backup file would read as a field boundary.
bool IsStorableText(const std::u16string& text);

// 0 when site values can be read and written now, else the exit code after saying why.
int CheckLoggedOn();

// Reads one line without echo from the terminal (after `prompt`) or, with `fromStdin`, from standard input.
// false after saying why (nothing to read, a line too long).
bool ReadSecret(const std::string& prompt, bool fromStdin, std::u16string& secret);

std::u16string VaultPath();
std::u16string FavoritesRoot();
// Opens and loads the table without rewriting the shortcut files (only the editor and the options tool do that).
void LoadTable(SiteTable& table);

// "1 second", "10 seconds".
std::string Seconds(std::uint32_t seconds);

// The loaded site a command means by `query` (see FindSite): its index, or the exit code after saying why not
// (none; several, listed on standard error).
int ResolveSite(const SiteTable& table, const std::string& query, int& index);

} // namespace cli
