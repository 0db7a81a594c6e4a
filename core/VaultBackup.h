#pragma once
// Export of the vault to a backup file and import of such a file, for every front end (the options tool's
// "User Data" page, the command-line tool). The caller makes sure someone is logged on (EnsureLoggedOn), asks
// for the file, calls Export or Import, and shows Describe(...) of the result; nothing here talks to the user.
//
// The backup file is a DelimitedSheet with the separator ",": the header row "SSONAME","URL","AUTO","VALUE",
// then one row per entry: name, address and automatic-submit text as stored, and the Base64 text of the
// decrypted field list. It holds every password in the clear, so it is written owner-only.
//
//   SiteTable table;   // the page's own table: it stays loaded between runs, as the page keeps it
//   VaultBackup::Result result = VaultBackup::Export(table, path, favoritesRoot);
//   VaultBackup::Message message = VaultBackup::Describe(VaultBackup::Direction::Export, result);
//   // message box: caption "Orvanta", message.text, warning icon when message.warning, else exclamation
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/DelimitedSheet.h"

class SiteTable;

namespace VaultBackup {

inline constexpr char16_t kSeparator[] = u",";
inline constexpr std::size_t kFieldCount = 4; // SSONAME, URL, AUTO, VALUE; fields after these are ignored
// The largest backup file an import reads: the file is held in memory (about four and a half times its size while
// it is read), so a bound is stated instead of taking whatever memory a file asks for. About a million rows of
// ordinary sites fit.
inline constexpr std::uint64_t kMaxImportBytes = std::uint64_t{512} << 20;

enum class Direction { Export, Import };

enum class Outcome {
    Done,          // every row handled (see the counts for what was left out)
    NotLoggedOn,   // no session key is published: nothing was read or written
    ReadFailed,    // import: the file could not be opened or read; nothing imported
    TooLarge,      // import: the file is larger than kMaxImportBytes; nothing read, nothing imported
    NotABackup,    // import: row 1 is not the backup's header row (another program's file); nothing imported
    BadRow,        // import: row `badRow` is not empty and has fewer than four fields; the rows before it stay
    WriteFailed,   // export: the file could not be written; any earlier file at the path is unchanged
    DatabaseError, // the vault raised `databaseError`; an import keeps the rows stored before it
};

struct Result {
    Outcome outcome = Outcome::Done;
    std::size_t written = 0;         // export: entries in the file; import: rows stored in the vault
    std::size_t skipped = 0;         // import: rows whose name the vault already held
    std::size_t leftOut = 0;         // export: entries that cannot be decrypted; import: rows whose value
                                     // cannot be stored (not Base64, too long, no field list)
    std::size_t unfit = 0;           // export: of leftOut, the entries the file cannot carry (FormatCarries)
    std::size_t shortcutsFailed = 0; // import: stored rows whose shortcut file could not be written (a full
                                     // disk); each such file is removed again
    std::size_t withoutShortcut = 0; // import: stored rows whose address holds a line break: no shortcut
    std::size_t badRow = 0;          // BadRow: the row number in the file, from 1 (the header is row 1)
    std::string databaseError;       // DatabaseError: the engine's message, UTF-8

    bool Succeeded() const { return outcome == Outcome::Done; }
};

// Opens and loads `table` for reading (the shortcut files are not touched; `favoritesRoot`: the Favorites
// folder, with or without its trailing separator), writes every entry that can be decrypted to a new
// file beside `path`, in the table's order, and puts it in place of `path` once it is complete. Closes the table.
// An entry the file cannot carry is left out and counted (leftOut, unfit).
Result Export(SiteTable& table, const std::u16string& path, const std::u16string& favoritesRoot);

// Refuses a file whose row 1 does not begin with the backup's four header fields (NotABackup, the vault not
// touched). Otherwise opens and loads `table`, then stores every data row of the file at `path` whose name the
// vault did not hold when the import took the write lock (so two imports at once store a name once). Entirely
// empty rows are passed over. All rows go into the
// vault in one transaction, committed at the end and also when a bad row or a database error stops the import,
// so the rows before the stop stay stored. Closes the table.
Result Import(SiteTable& table, const std::u16string& path, const std::u16string& favoritesRoot);

// Whether the file carries the row: the format has no quoting, so a field holding CR LF (a row end) or text the
// reading rule takes for a field boundary (quote-comma-quote, and others) would be read back as other rows or
// other values. The export leaves such an entry out instead of writing a file that does not restore.
bool FormatCarries(const DelimitedSheet::Fields& row);

// What a data row of a backup file asks for, before the vault is touched.
enum class RowKind { Empty, Short, Entry };
// Whether row 1 of the sheet begins with the backup's header fields "SSONAME","URL","AUTO","VALUE".
bool HasBackupHeader(const DelimitedSheet& sheet);
RowKind ClassifyRow(const std::u16string& rowText, const DelimitedSheet::Fields& fields);
bool AddressBreaksLine(const std::u16string& url);

// The text to show for a result, the design's messages where it has them ("Export data successful ",
// "Import data successful ", "An invalid argument was encountered."). warning: show a warning icon, not the
// plain exclamation icon of the success messages.
struct Message {
    std::u16string text;
    bool warning = false;
};
Message Describe(Direction direction, const Result& result);

} // namespace VaultBackup
