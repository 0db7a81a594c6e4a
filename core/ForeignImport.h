#pragma once
// Import of the files other password managers export (browsers' and KeePassXC's CSV, Bitwarden's CSV and JSON,
// KeePass 2 XML), for every front end, as VaultBackup does for the suite's own backup file. The format is told
// from the content (the header row, the root element), never from the file name. A file in none of these
// formats comes back NotRecognised before the vault is touched, so the caller can go on with the backup import.
//
// One login becomes one site: the title or name (else the address's host), the address as given, automatic
// submit "0", and the field list ("text", "username", user name) ("password", "password", password), the user
// name triple only when there is one. A login whose name, address and user name the vault already holds is
// already there and skipped; any other login whose name is taken gets " (2)", " (3)", ... so nothing is
// overwritten or lost.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/ForeignLogin.h"
#include "core/VaultBackup.h"

class SiteTable;

namespace ForeignImport {

// Larger files are refused unread; real exports of thousands of logins stay far below.
inline constexpr std::size_t kMaxFileBytes = 32u << 20;
// What is read to tell the format.
inline constexpr std::size_t kHeadBytes = 4096;

enum class Outcome {
    Done,          // every login handled; the counts and `skipped` say how
    NotLoggedOn,   // no session key is published: nothing was read or written
    ReadFailed,    // the file could not be opened or read
    TooLarge,      // the file is larger than kMaxFileBytes
    NotRecognised, // none of the formats: nothing was done (the caller may take it for a backup file)
    Malformed,     // a recognised format that does not parse (JSON or XML cut short or damaged): nothing imported
    Encrypted,     // an encrypted export, which only its own manager can read: nothing imported
    DatabaseError, // the vault raised `databaseError`: nothing of this import is stored
};

struct Result {
    Outcome outcome = Outcome::Done;
    ForeignFormat format = ForeignFormat::None;
    std::size_t imported = 0;        // new sites in the vault
    std::size_t renamed = 0;         // of those, stored under a numbered name
    std::size_t alreadyThere = 0;    // same name (or numbered name), address and user name already stored
    std::size_t shortcutsFailed = 0; // stored sites whose shortcut file could not be written (a full disk)
    std::vector<ForeignSkip> skipped;
    std::string databaseError; // DatabaseError: the engine's message, UTF-8

    bool Succeeded() const { return outcome == Outcome::Done; }
};

// The format the start of a file announces (its header row, or JSON/XML whose root must still be checked by
// reading); None for anything else, the suite's own backup file included.
ForeignFormat Recognise(std::string_view head);

// The logins of a whole file in memory.
ForeignReading Read(std::string_view bytes);

// Reads the file at `path` and stores its logins in the vault through `table` (opened, loaded with
// `favoritesRoot`, closed at the end), all in one transaction.
Result Import(SiteTable& table, const std::u16string& path, const std::u16string& favoritesRoot);

// The second half of Import, for logins already read: `reading.status` must be Read.
Result Store(SiteTable& table, const ForeignReading& reading, const std::u16string& favoritesRoot);

// The name a login is stored under before any numbering: its own, else its address's host, else its address.
std::u16string BaseName(const ForeignLogin& login);

// "rows 4, 9: no password; row 12: not a login" (at most a few places listed per reason); empty without skips.
std::u16string SkipList(const Result& result);

// The message for the options tool, in the suite's words ("Import data successful " when every login of the
// file went in as it was).
VaultBackup::Message Describe(const Result& result);

} // namespace ForeignImport
