/*
 * Moves vault entries between a SiteTable and a comma-separated backup file. Export reads the
 * table under one read session, passes each entry through FormatCarries, and adds it to a
 * DelimitedSheet that is written to disk only after the loop. Import checks the logon, the file
 * size and the header row before it opens the table, then inserts rows into one batch, which is
 * committed even when a short row or a database error stops it. Both fill a Result whose counts
 * Describe turns into message text, and both close the table on every path that reaches its Open
 * call.
 */
#include "core/VaultBackup.h"

#include "core/DatabaseError.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "platform/SafeFile.h"
#include "platform/Secure.h"
#include "platform/Text.h"

namespace VaultBackup {

namespace {

// The first four fields of row 1 must equal these exactly; a header row with extra fields after
// them still counts as a backup.
const DelimitedSheet::Fields kHeader = {u"SSONAME", u"URL", u"AUTO", u"VALUE"};

void WipeFields(DelimitedSheet::Fields& fields)
{
    // Each field goes through SecureWipe before the vector is cleared, because these vectors hold
    // decrypted values.
    for (auto& field : fields)
        SecureWipe(field);
    fields.clear();
}

// A failure to close (a statement still alive) must not hide the outcome already reached.
std::u16string Count(std::size_t n)
{
    // Used only to put counts into Describe's messages, for example 512 becomes "512".
    return platform::FromAnsi(std::to_string(n));
}

} // namespace

bool HasBackupHeader(const DelimitedSheet& sheet)
{
    DelimitedSheet::Fields fields;
    // A header row with fewer than four fields fails here before any comparison. For example,
    // "SSONAME","URL","AUTO" gives three fields and is refused.
    if (!sheet.GetRow(1, fields) || fields.size() < kHeader.size())
        return false;
    for (std::size_t i = 0; i < kHeader.size(); ++i)
        if (fields[i] != kHeader[i])
            return false;
    return true;
}

RowKind ClassifyRow(const std::u16string& rowText, const DelimitedSheet::Fields& fields)
{
    // An empty row text is Empty whatever the split produced, so blank lines are skipped rather
    // than stopping the import as Short.
    if (rowText.empty())
        return RowKind::Empty;
    // For example, the text "a,b" splits into two fields and is Short. Five fields is an Entry,
    // and the fifth field is ignored.
    return fields.size() < kFieldCount ? RowKind::Short : RowKind::Entry;
}

bool FormatCarries(const DelimitedSheet::Fields& row)
{
    // The row is joined exactly as AppendRow would write it, then read back with the same
    // separator, so this check uses the same rule a later import will use.
    const std::u16string text = DelimitedSheet::JoinRow(row, kSeparator);
    if (text.find(u"\r\n") != std::u16string::npos)
        return false;
    DelimitedSheet::Fields again;
    DelimitedSheet::SplitRow(text, kSeparator, again);
    // A row is kept only when it splits back into the same fields and would be classified as an
    // Entry. A value holding the separator splits into more or different fields and fails.
    const bool same = again == row && ClassifyRow(text, again) == RowKind::Entry;
    // The copy holds the decrypted value too, so it is wiped like the row itself.
    for (auto& field : again)
        SecureWipe(field);
    return same;
}

bool AddressBreaksLine(const std::u16string& url)
{
    // A lone CR or LF is enough here, while FormatCarries only rejects the CR LF pair. An address
    // can therefore reach the vault yet get no shortcut.
    return url.find_first_of(u"\r\n") != std::u16string::npos;
}

Result Export(SiteTable& table, const std::u16string& path, const std::u16string& favoritesRoot)
{
    Result result;
    // Without a session nothing is opened or created, so no file appears at the path.
    if (!SessionKeyMapping::IsLoggedOn()) {
        result.outcome = Outcome::NotLoggedOn;
        return result;
    }
    // The old file is neither read nor truncated: the new one replaces it only when complete.
    DelimitedSheet sheet;
    sheet.NewFile(path, kSeparator);
    sheet.BeginBatch();
    sheet.SetHeader(kHeader);
    try {
        table.Open();
        table.LoadForReading(favoritesRoot); // reading only: the shortcut files stay as they are
        table.BeginReading();                // one read of the session block for the whole export
        const std::size_t count = table.Count();
        // One four-field row is reused for every entry, so its strings are wiped once at the end,
        // not once per entry.
        DelimitedSheet::Fields row(kFieldCount);
        for (std::size_t i = 0; i < count; ++i) {
            // An entry that cannot be decrypted is left out; the ones after it are still exported.
            if (!table.GetExportEntry(static_cast<int>(i), row[0], row[1], row[2], row[3])) {
                // A failed decryption counts only in leftOut. Entries the format cannot carry are
                // counted in both leftOut and unfit below.
                ++result.leftOut;
            } else if (!FormatCarries(row)) {
                ++result.leftOut;
                ++result.unfit;
            } else {
                sheet.AppendRow(row);
                ++result.written;
            }
            // The decrypted value is wiped after every entry, whether it was written, refused or
            // never filled.
            SecureWipe(row[3]);
        }
        WipeFields(row);
    } catch (const sqlite3x::database_error& error) {
        // The sheet was never written, so the earlier file stays, and counts gathered before the
        // error are kept except written.
        table.CloseQuietly();
        result.outcome = Outcome::DatabaseError;
        result.databaseError = error.what();
        result.written = 0; // nothing reached the file
        return result;
    }
    table.CloseQuietly();
    // WriteFile runs only after the table is closed. A failure here keeps the leftOut and unfit
    // counts but reports nothing written.
    if (!sheet.WriteFile()) {
        result.outcome = Outcome::WriteFailed;
        result.written = 0;
    }
    return result;
}

Result Import(SiteTable& table, const std::u16string& path, const std::u16string& favoritesRoot)
{
    Result result;
    if (!SessionKeyMapping::IsLoggedOn()) {
        result.outcome = Outcome::NotLoggedOn;
        return result;
    }
    // The whole file is held in memory, several times over while it is read: a file over the limit is refused
    // before a byte of it is read.
    if (const auto size = platform::FileSizeOf(path); size && *size > kMaxImportBytes) {
        // When the size cannot be read the check passes, and OpenFile decides.
        result.outcome = Outcome::TooLarge;
        return result;
    }
    DelimitedSheet sheet;
    if (!sheet.OpenFile(path, kSeparator)) {
        result.outcome = Outcome::ReadFailed;
        return result;
    }
    // Rows of another program's file would be taken for sites; the header tells a backup apart.
    if (!HasBackupHeader(sheet)) {
        result.outcome = Outcome::NotABackup;
        return result;
    }
    std::size_t stored = 0; // rows inserted into the open batch, not yet committed
    std::size_t noShortcut = 0;
    try {
        table.Open();
        table.Load(favoritesRoot);
        table.BeginBatch();
        DelimitedSheet::Fields fields;
        // Data starts at row 2 because the header is row 1. The loop ends at the first row GetRow
        // cannot return.
        for (std::size_t r = 2; sheet.GetRow(r, fields); ++r) {
            const RowKind kind = ClassifyRow(sheet.RowText(r), fields);
            if (kind == RowKind::Empty)
                continue;
            if (kind == RowKind::Short) {
                // The rows before this one are already in the batch, and the CommitBatch after the
                // loop stores them.
                result.outcome = Outcome::BadRow;
                result.badRow = r;
                break;
            }
            bool held = false;
            // A failed insert counts as leftOut. A name the vault already held sets held and
            // counts as skipped. Only the rest count as stored.
            if (!table.InsertEntry(fields[0], fields[1], fields[2], fields[3], &held)) {
                ++result.leftOut;
            } else if (held) {
                ++result.skipped;
            } else {
                ++stored;
                if (AddressBreaksLine(fields[1]))
                    ++noShortcut;
            }
        }
        WipeFields(fields);
        // CommitBatch returns the number of stored rows whose shortcut file failed.
        result.shortcutsFailed = table.CommitBatch();
    } catch (const sqlite3x::database_error& error) {
        result.outcome = Outcome::DatabaseError;
        result.databaseError = error.what();
        // The rows stored before the failing statement are kept when the batch can still be committed.
        try {
            result.shortcutsFailed = table.CommitBatch();
        } catch (const sqlite3x::database_error&) {
            // A failed commit stores nothing, so both counts drop to zero. The outcome and message
            // stay those of the first error.
            stored = 0;
            noShortcut = 0;
        }
    }
    table.CloseQuietly();
    result.written = stored;
    result.withoutShortcut = noShortcut;
    return result;
}

Message Describe(Direction direction, const Result& result)
{
    const bool exporting = direction == Direction::Export;
    switch (result.outcome) {
    // Every outcome except Done has a fixed text and asks for the warning icon.
    case Outcome::NotLoggedOn:
        return {u"You must input your master key to login. ", true};
    case Outcome::ReadFailed:
        return {u"The backup file could not be read. Nothing was imported.", true};
    case Outcome::TooLarge:
        // The limit is shown in MiB: 512 << 20 bytes shifted right by 20 gives 512.
        return {u"The backup file is larger than " + Count(kMaxImportBytes >> 20) +
                    u" MiB, more than an import takes. Nothing was imported.",
                true};
    case Outcome::NotABackup:
        return {u"This file is not an Orvanta backup: its first row is not \"SSONAME\",\"URL\",\"AUTO\",\"VALUE\". "
                u"Nothing was imported.",
                true};
    case Outcome::BadRow:
        // For example, a short fourth line reports row 4 after the two data rows above it were
        // stored, giving "after 2 imported entries".
        return {u"An invalid argument was encountered.\n\nRow " + Count(result.badRow) +
                    u" of the backup file has fewer than four fields; the import stopped there after " +
                    Count(result.written) + u" imported entries.",
                true};
    case Outcome::WriteFailed:
        return {u"The backup file could not be written. Any earlier file of that name is unchanged.", true};
    case Outcome::DatabaseError:
        return {platform::FromAnsi(result.databaseError), true};
    case Outcome::Done:
        break;
    }
    if (exporting) {
        if (result.leftOut == 0)
            return {u"Export data successful ", false};
        // Unfit entries are part of leftOut, so the rest were not decrypted. For example, leftOut
        // 5 with unfit 2 gives 3.
        const std::size_t undecryptable = result.leftOut - result.unfit;
        std::u16string text = u"Export data finished, but";
        if (undecryptable != 0)
            text += u" " + Count(undecryptable) + u" entries could not be decrypted";
        if (result.unfit != 0)
            text += (undecryptable != 0 ? u" and " : u" ") + Count(result.unfit) +
                    u" entries hold a line break or \",\" in a name, address or automatic-submit text, which the "
                    u"backup file cannot carry,";
        // With leftOut 3 and unfit 0 the text reads "Export data finished, but 3 entries could not
        // be decrypted and are not in the backup file."
        text += u" and are not in the backup file.";
        return {text, true};
    }
    // Skipped rows, names the vault already held, are not a problem here and are not mentioned in
    // either text.
    if (result.leftOut == 0 && result.withoutShortcut == 0 && result.shortcutsFailed == 0)
        return {u"Import data successful ", false};
    std::u16string text = u"Import data finished with " + Count(result.written) + u" imported entries.";
    if (result.leftOut != 0)
        text += u"\n" + Count(result.leftOut) + u" rows could not be imported: their value is not valid.";
    if (result.withoutShortcut != 0)
        text += u"\n" + Count(result.withoutShortcut) + u" entries have no shortcut: their address holds a line break.";
    if (result.shortcutsFailed != 0)
        text += u"\n" + Count(result.shortcutsFailed) +
                u" entries have no shortcut: their shortcut file could not be written (is the disk full?).";
    return {text, true};
}

} // namespace VaultBackup
