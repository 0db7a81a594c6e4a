#pragma once
// The site table "Ledger" of the vault and its cache of loaded entries, ordered by name (UTF-16 code units).
// Every load, insert and delete keeps the shortcut mirror in step; the mirror's failures never fail an
// operation. Database failures raise sqlite3x::database_error.
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/DbConnection.h"
#include "core/DbTransaction.h"
#include "core/FieldList.h"
#include "core/SiteEntry.h"
#include "platform/Secure.h"

class SiteTable {
public:
    // Every buffer of the value chain (decoded bytes, plaintext, serialised list, ciphertext, Base64 text with
    // its terminating zero) has this size; a value that does not fit fails the operation.
    static constexpr std::size_t kValueBufferSize = 2048;

    SiteTable() = default;
    ~SiteTable() = default; // the connection closes itself, ignoring any failure
    SiteTable(const SiteTable&) = delete;
    SiteTable& operator=(const SiteTable&) = delete;

    // Opens the vault and creates the table when missing.
    void Open();
    // favoritesRoot: the user's Favorites folder, which becomes the shortcut root. Adds every row to the cache
    // (the first row of a name wins) and rewrites each row's shortcut (the last row of a name wins).
    void Load(const std::u16string& favoritesRoot);
    // As Load, but the shortcut files are left as they are: for those that only read the table (a listing, an
    // export), which must not cost a look at every shortcut file of a large vault. Later inserts and deletes still
    // keep their own shortcut in step.
    void LoadForReading(const std::u16string& favoritesRoot);
    void Close();
    // Close for a path that already reports a failure of its own: a failed rollback leaves nothing to undo.
    void CloseQuietly();

    // true when the entry at `index` exists and its value could be decrypted and read. `name` is set as soon as
    // the entry exists; outputs no field matched keep what the caller passed.
    bool GetCredentials(int index, std::u16string& name, std::u16string& userName, std::u16string& password);
    // The name and address of the entry at `index`, nothing decrypted. false past the last entry.
    bool GetSite(int index, std::u16string& name, std::u16string& url) const;
    // plainValue: Base64 of the decrypted serialised field list.
    bool GetExportEntry(int index, std::u16string& name, std::u16string& url, std::u16string& autoSend,
                        std::u16string& plainValue);
    // true, changing nothing, for a name that is not loaded; false, changing nothing, when the site is no longer
    // stored, its stored value cannot be decrypted or the new list cannot be stored. The value changed is the one
    // stored when the change is made, read under the write lock.
    [[nodiscard]] bool UpdateCredentials(const std::u16string& name, const std::u16string& userName,
                                         const std::u16string& password);
    // true when the name was loaded and the vault still held it; every row of that name goes. false, changing
    // nothing, when nobody is logged on.
    bool DeleteEntry(const std::u16string& name);
    // plainValue: Base64 of an unencrypted serialised field list; false, nothing stored, when it is not one. A name
    // the vault holds is left alone (true, `held` set): a loaded name, or one found under the write lock (alone: a
    // row of that name; in a batch: a name stored when the batch began, so a file's own repeats are all stored).
    // The new row does not enter the cache.
    bool InsertEntry(const std::u16string& name, const std::u16string& url, const std::u16string& autoSend,
                     const std::u16string& plainValue, bool* held = nullptr);
    // The same for a field list, which is serialised here: the one way to store a new site from its fields.
    bool InsertEntry(const std::u16string& name, const std::u16string& url, const std::u16string& autoSend,
                     const FieldList& fields);
    // The plain value of a field list (Base64 of its serialised form, as a backup row holds it); nullopt when the
    // list does not fit the value buffers.
    static std::optional<std::u16string> PlainValueOf(const FieldList& fields);
    // Empties the table and the shortcut folder; the cache stays until the next load.
    bool DeleteAll();

    // The loaded entries: how many, and whether a name is among them (the name InsertEntry would leave alone).
    std::size_t Count() const { return entries_.size(); }
    bool Contains(const std::u16string& name) const { return entries_.count(name) != 0; }
    // The index of a loaded name for GetCredentials and GetExportEntry; -1 when it is not loaded.
    int IndexOf(const std::u16string& name) const;

    // Many inserts in one transaction: InsertEntry stores its rows in the batch's transaction and their
    // shortcuts are written when the batch commits. The session key is read from the block once, at the start. Closing
    // the table or a database error before CommitBatch rolls the batch back, shortcuts untouched. One transaction in
    // place of one per row is what makes a large import fast: the rows reach the disk together at the commit.
    void BeginBatch();
    // Answers how many of the batch's shortcut files could not be written (each removed again; the rows stay).
    std::size_t CommitBatch();

    // Reading many entries under one look at the session block: from BeginReading to EndReading (or Close),
    // GetCredentials and GetExportEntry decrypt with the key the block held at BeginReading (nothing decrypts
    // when nobody was logged on then), in place of opening the block again for every value. Changes still read
    // the block each time, so a log-off meanwhile fails them as it should.
    void BeginReading();
    void EndReading();

    // A number that changes whenever any connection (another program's included) has committed a change to the
    // file since this one last asked; a reader that keeps its rows compares it to know when to load again.
    int DataVersion();

private:
    // Fills the cache; answers each row's (name, address) in row order for the shortcut mirror.
    std::vector<std::pair<std::u16string, std::u16string>> ReadRows(const std::u16string& favoritesRoot);
    const SiteEntry* EntryAt(int index) const;
    // Encrypts the serialised field list `plain` and stores the new row (in the batch when one is open).
    bool InsertPlain(const std::u16string& name, const std::u16string& url, const std::u16string& autoSend,
                     const std::uint8_t* plain, std::size_t plainLength, bool* held);
    bool DecryptEntry(const SiteEntry& entry, SecureArray<kValueBufferSize>& plain, std::size_t& length) const;

    sqlite3x::DbConnection db_;
    std::optional<sqlite3x::DbTransaction> batch_; // after db_: it goes first
    std::optional<SecureArray<16>> batchKey_;      // the session key read once when the batch began
    std::set<std::u16string> batchNames_;          // the names stored when the batch began
    bool reading_ = false;                         // between BeginReading and EndReading
    std::optional<SecureArray<16>> readKey_;       // the key read at BeginReading; none when logged off then
    std::vector<std::pair<std::u16string, std::u16string>> pendingShortcuts_;
    std::map<std::u16string, SiteEntry> entries_;
    // The last entry EntryAt found, so that a walk by index over the entries takes linear time.
    mutable std::optional<std::pair<int, std::map<std::u16string, SiteEntry>::const_iterator>> cursor_;
};
