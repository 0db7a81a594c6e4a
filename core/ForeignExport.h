#pragma once
// Export of the vault for other password managers, for every front end: a CSV in the browsers' column layout
// (name,url,username,password,note), which Firefox, Bitwarden and KeePassXC read, and a KeePass 2 XML file,
// which KeePassXC imports ("keepassxc-cli import"). Both hold every password readable by anyone who gets the
// file, so the front ends ask the user to confirm before calling Export, and the file is written owner-only,
// beside the target and renamed into place once complete (the old file stays whole when writing fails).
//
// Each site that can be decrypted goes out with its name, address, user name (the last "text" triple, as the
// editor shows it) and password; one that cannot be decrypted is left out and counted.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ForeignLogin.h"
#include "core/VaultBackup.h"

class SiteTable;

namespace ForeignExport {

enum class Outcome { Done, NotLoggedOn, WriteFailed, DatabaseError };

struct Result {
    Outcome outcome = Outcome::Done;
    std::size_t written = 0;    // sites in the file
    std::size_t leftOut = 0;    // sites whose values cannot be decrypted
    std::size_t unwritable = 0; // KeePass XML: sites with a character XML cannot hold (a control character)
    std::string databaseError;  // DatabaseError: the engine's message, UTF-8

    bool Succeeded() const { return outcome == Outcome::Done; }
};

// ChromiumCsv or KeePassXml for "chromium-csv" or "keepass-xml"; nullopt for any other name.
std::optional<ForeignFormat> FormatByName(std::string_view name);

// The file's bytes for the logins in order (`place` is not used). For KeePass XML, `unwritable` counts the logins
// left out because XML cannot hold one of their characters.
std::string ChromiumCsv(const std::vector<ForeignLogin>& logins);
std::string KeePassXml(const std::vector<ForeignLogin>& logins, std::size_t& unwritable);

// Opens and loads `table` for reading (the shortcut files stay as they are), writes every readable site to the file
// at `path` in `format` (ChromiumCsv or KeePassXml) and closes the table.
Result Export(SiteTable& table, const std::u16string& path, ForeignFormat format, const std::u16string& favoritesRoot);

// The message for the options tool ("Export data successful " when every site is in the file).
VaultBackup::Message Describe(ForeignFormat format, const Result& result);

} // namespace ForeignExport
