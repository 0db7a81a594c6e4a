#include "core/SiteTable.h"

#include <iterator>

#include "core/Base64.h"
#include "core/DbCommand.h"
#include "core/DbReader.h"
#include "core/DbTransaction.h"
#include "core/Favorite.h"
#include "core/FieldList.h"
#include "core/KeyCipher.h"
#include "core/SessionCipher.h"
#include "core/SessionKeyMapping.h"
#include "core/ShortcutUrl.h"
#include "core/VaultPaths.h"
#include "platform/Secure.h"
#include "platform/Text.h"

using sqlite3x::DbCommand;
using sqlite3x::DbReader;
using sqlite3x::DbTransaction;
using sqlite3x::ExecuteInTransaction;
using SSO_SHELL_WRAPPER::CFavorite;

namespace {

using ChainBuffer = SecureArray<SiteTable::kValueBufferSize>;

constexpr std::size_t kTriplesRead = 3;

// Base64 text that fits a chain buffer with its terminating zero.
bool FitsTextBuffer(const std::string& text)
{
    return text.size() < SiteTable::kValueBufferSize;
}

// Stored value text -> plaintext, under `key` when given, else under the key the session block holds now.
bool DecryptValue(const std::u16string& value, ChainBuffer& plain, std::size_t& plainLength,
                  const std::uint8_t* key = nullptr)
{
    const std::string text = platform::ToAnsi(value);
    if (!FitsTextBuffer(text))
        return false;
    ChainBuffer decoded;
    std::size_t decodedLength = 0;
    if (!Base64Decode(text, decoded.data(), decoded.size(), decodedLength))
        return false;
    return key ? KeyCipher::DecryptWithKey(key, decoded.data(), decodedLength, plain.data(), plain.size(), plainLength)
               : KeyCipher::DecryptWithSessionKey(decoded.data(), decodedLength, plain.data(), plain.size(),
                                                  plainLength);
}

// Plaintext -> value text to store, under `key` when given, else under the key the session block holds now.
bool EncryptValue(const std::uint8_t* plain, std::size_t length, std::u16string& value,
                  const std::uint8_t* key = nullptr)
{
    ChainBuffer cipher;
    std::size_t cipherLength = 0;
    const bool encrypted =
        key ? KeyCipher::EncryptWithKey(key, plain, length, cipher.data(), cipher.size(), cipherLength)
            : KeyCipher::EncryptWithSessionKey(plain, length, cipher.data(), cipher.size(), cipherLength);
    if (!encrypted)
        return false;
    const std::string text = Base64Encode(cipher.data(), cipherLength);
    if (!FitsTextBuffer(text))
        return false;
    value = platform::FromAnsi(text);
    return true;
}

// Inside a write transaction: whether the vault holds a row of `name` now.
bool StoredNow(sqlite3x::DbConnection& db, const std::u16string& name)
{
    DbCommand command(db, std::u16string_view(u"select count(*) from Ledger where SSO_NAME=?;"));
    command.BindText(1, name);
    return command.QueryInt() != 0;
}

// Answers how many shortcut files could not be written.
std::size_t Shortcuts(const std::vector<std::pair<std::u16string, std::u16string>>& entries)
{
    std::vector<std::pair<std::u16string, std::u16string>> shortcuts;
    shortcuts.reserve(entries.size());
    for (const auto& [name, url] : entries)
        shortcuts.emplace_back(name, MakeShortcutUrl(url, name));
    return CFavorite(std::u16string(ShortcutFolderName)).AddShortcuts(shortcuts);
}

void Shortcut(const std::u16string& name, const std::u16string& url)
{
    // The mirror is derived data: a shortcut that cannot be written never fails the table.
    static_cast<void>(CFavorite(std::u16string(ShortcutFolderName)).AddShortcut(name, MakeShortcutUrl(url, name)));
}

} // namespace

void SiteTable::Open()
{
    db_.Open(VaultPaths::OpenableDatabasePath());
    if (db_.QueryInt("select count(*) from sqlite_master where name='Ledger';") != 0)
        return;
    // Looked at again under the write lock: another program may have made it meanwhile.
    sqlite3x::InTransaction(db_, [&] {
        if (db_.QueryInt("select count(*) from sqlite_master where name='Ledger';") == 0)
            db_.Execute("create table Ledger(SSO_NAME,SSO_URL,SSO_AUTOSEND,SSO_VALUE);");
    });
}

void SiteTable::Load(const std::u16string& favoritesRoot)
{
    static_cast<void>(Shortcuts(ReadRows(favoritesRoot)));
}

void SiteTable::LoadForReading(const std::u16string& favoritesRoot)
{
    static_cast<void>(ReadRows(favoritesRoot));
}

std::vector<std::pair<std::u16string, std::u16string>> SiteTable::ReadRows(const std::u16string& favoritesRoot)
{
    SetShortcutRoot(favoritesRoot);
    DbCommand command(db_, std::u16string_view(u"select * from Ledger;"));
    DbReader reader = command.OpenReader();
    std::vector<std::pair<std::u16string, std::u16string>> shortcuts;
    while (reader.Next()) {
        SiteEntry entry{platform::FromAnsi(reader.GetText(0)), platform::FromAnsi(reader.GetText(1)),
                        platform::FromAnsi(reader.GetText(2)), platform::FromAnsi(reader.GetText(3))};
        shortcuts.emplace_back(entry.name, entry.url); // in row order: the last row of a name wins
        std::u16string key = entry.name;
        entries_.emplace(std::move(key), std::move(entry));
    }
    cursor_.reset();
    return shortcuts;
}

void SiteTable::Close()
{
    EndReading();
    batch_.reset();
    batchKey_.reset();
    batchNames_.clear();
    pendingShortcuts_.clear();
    db_.Close();
}

void SiteTable::CloseQuietly()
{
    try {
        Close();
    } catch (const sqlite3x::database_error&) {
    }
}

void SiteTable::BeginBatch()
{
    if (batch_)
        return;
    batch_.emplace(db_);
    try {
        batch_->Begin();
    } catch (...) {
        batch_.reset();
        throw;
    }
    // The names stored now, read under the batch's write lock: another import that committed after this table was
    // loaded is seen here, so its rows are not stored a second time.
    batchNames_.clear();
    {
        DbCommand command(db_, std::u16string_view(u"select SSO_NAME from Ledger;"));
        DbReader reader = command.OpenReader();
        while (reader.Next())
            batchNames_.insert(platform::FromAnsi(reader.GetText(0)));
    }
    // One read of the session block for the whole batch; without a key every insert fails as it would alone.
    batchKey_.emplace();
    if (SessionKeyMapping::ReadSessionKey(batchKey_->data()) == 0)
        batchKey_.reset();
}

std::size_t SiteTable::CommitBatch()
{
    if (!batch_)
        return 0;
    try {
        batch_->Commit();
    } catch (...) {
        batch_.reset(); // rolls back: the rows and their shortcuts never were
        batchKey_.reset();
        batchNames_.clear();
        pendingShortcuts_.clear();
        throw;
    }
    batch_.reset();
    batchKey_.reset();
    batchNames_.clear();
    auto pending = std::move(pendingShortcuts_);
    pendingShortcuts_.clear();
    return Shortcuts(pending);
}

void SiteTable::BeginReading()
{
    reading_ = true;
    readKey_.emplace();
    if (SessionKeyMapping::ReadSessionKey(readKey_->data()) == 0)
        readKey_.reset();
}

void SiteTable::EndReading()
{
    reading_ = false;
    readKey_.reset();
}

int SiteTable::DataVersion()
{
    return db_.QueryInt("PRAGMA data_version");
}

bool SiteTable::DecryptEntry(const SiteEntry& entry, ChainBuffer& plain, std::size_t& length) const
{
    if (reading_ && !readKey_)
        return false;
    return DecryptValue(entry.value, plain, length, readKey_ ? readKey_->data() : nullptr);
}

bool SiteTable::GetSite(int index, std::u16string& name, std::u16string& url) const
{
    const SiteEntry* entry = EntryAt(index);
    if (!entry)
        return false;
    name = entry->name;
    url = entry->url;
    return true;
}

int SiteTable::IndexOf(const std::u16string& name) const
{
    const auto found = entries_.find(name);
    return found == entries_.end() ? -1 : static_cast<int>(std::distance(entries_.begin(), found));
}

const SiteEntry* SiteTable::EntryAt(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size())
        return nullptr;
    if (cursor_ && cursor_->first == index)
        return &cursor_->second->second;
    auto it = cursor_ && cursor_->first < index ? std::next(cursor_->second, index - cursor_->first)
                                                : std::next(entries_.begin(), index);
    cursor_.emplace(index, it);
    return &it->second;
}

bool SiteTable::GetCredentials(int index, std::u16string& name, std::u16string& userName, std::u16string& password)
{
    const SiteEntry* entry = EntryAt(index);
    if (!entry)
        return false;
    name = entry->name;
    ChainBuffer plain;
    std::size_t plainLength = 0;
    if (!DecryptEntry(*entry, plain, plainLength))
        return false;
    std::optional<FieldList> list = DecodeFieldList(plain.data(), plainLength);
    if (!list)
        return false;
    ScopedWipe wipe(*list);
    // A list cut short (a stored value may end at an empty item) is read as far as it goes.
    for (std::size_t k = 0; k < kTriplesRead && 3 * k + 2 < list->size(); ++k) {
        const std::u16string& type = (*list)[3 * k];
        if (type == u"password")
            password = (*list)[3 * k + 2];
        else if (type == u"text")
            userName = (*list)[3 * k + 2];
    }
    return true;
}

bool SiteTable::GetExportEntry(int index, std::u16string& name, std::u16string& url, std::u16string& autoSend,
                               std::u16string& plainValue)
{
    const SiteEntry* entry = EntryAt(index);
    if (!entry)
        return false;
    name = entry->name;
    url = entry->url;
    autoSend = entry->autoSend;
    ChainBuffer plain;
    std::size_t plainLength = 0;
    if (!DecryptEntry(*entry, plain, plainLength))
        return false;
    std::string text = Base64Encode(plain.data(), plainLength);
    const bool fits = FitsTextBuffer(text);
    if (fits)
        plainValue = platform::FromAnsi(text);
    SecureWipe(text);
    return fits;
}

bool SiteTable::UpdateCredentials(const std::u16string& name, const std::u16string& userName,
                                  const std::u16string& password)
{
    const auto found = entries_.find(name);
    if (found == entries_.end())
        return true;
    // The value is read again under the write lock: another program may have changed or deleted the site since the
    // load, and the new list must be made from what is stored, not from the cache.
    DbTransaction transaction(db_, true);
    std::u16string stored;
    {
        DbCommand command(db_, std::u16string_view(u"select SSO_VALUE from Ledger where SSO_NAME=? order by rowid "
                                                   u"limit 1;"));
        command.BindText(1, name);
        DbReader reader = command.OpenReader();
        if (!reader.Next())
            return false; // deleted meanwhile: nothing to modify
        stored = platform::FromAnsi(reader.GetText(0));
    }
    std::u16string newValue;
    {
        ChainBuffer plain;
        std::size_t plainLength = 0;
        if (!DecryptValue(stored, plain, plainLength))
            return false;
        std::optional<FieldList> list = DecodeFieldList(plain.data(), plainLength);
        if (!list)
            return false;
        ScopedWipe wipe(*list);
        for (std::size_t k = 0; k < kTriplesRead && 3 * k < list->size(); ++k) {
            const std::u16string& type = (*list)[3 * k];
            const std::u16string* replacement = type == u"password" ? &password : type == u"text" ? &userName : nullptr;
            if (!replacement)
                continue;
            if (3 * k + 2 < list->size())
                (*list)[3 * k + 2] = *replacement;
            else if (3 * k + 2 == list->size())
                list->push_back(*replacement); // the value an earlier empty item cut off
        }
        ChainBuffer serialised;
        std::size_t serialisedLength = 0;
        if (!EncodeFieldList(*list, serialised.data(), serialised.size(), serialisedLength))
            return false;
        if (!EncryptValue(serialised.data(), serialisedLength, newValue))
            return false;
    }
    {
        DbCommand command(db_, std::u16string_view(u"Update Ledger set SSO_VALUE=? where SSO_NAME=?;"));
        command.BindText(1, newValue);
        command.BindText(2, name);
        command.Execute();
    }
    transaction.Commit();
    found->second.value = std::move(newValue);
    return true;
}

bool SiteTable::DeleteEntry(const std::u16string& name)
{
    // As every other change: without a logged-on session (a log-off while a window stays open) nothing goes.
    if (!SessionKeyMapping::IsLoggedOn())
        return false;
    const auto found = entries_.find(name);
    if (found == entries_.end())
        return false;
    entries_.erase(found);
    cursor_.reset();

    // Whether there was a row to delete is learnt under the write lock: another program may have deleted it since
    // the load, and then this delete did nothing.
    bool deleted = false;
    sqlite3x::InTransaction(db_, [&] {
        deleted = StoredNow(db_, name);
        if (!deleted)
            return;
        DbCommand command(db_, std::u16string_view(u"Delete from Ledger where SSO_NAME=?;"));
        command.BindText(1, name);
        command.Execute();
    });
    if (deleted)
        static_cast<void>(CFavorite(std::u16string(ShortcutFolderName)).RemoveShortcut(name));
    return deleted;
}

bool SiteTable::InsertEntry(const std::u16string& name, const std::u16string& url, const std::u16string& autoSend,
                            const std::u16string& plainValue, bool* held)
{
    if (held)
        *held = false;
    std::string text = platform::ToAnsi(plainValue);
    ChainBuffer plain;
    std::size_t plainLength = 0;
    const bool decoded = FitsTextBuffer(text) && Base64Decode(text, plain.data(), plain.size(), plainLength);
    SecureWipe(text);
    return decoded && InsertPlain(name, url, autoSend, plain.data(), plainLength, held);
}

bool SiteTable::InsertEntry(const std::u16string& name, const std::u16string& url, const std::u16string& autoSend,
                            const FieldList& fields)
{
    ChainBuffer plain;
    std::size_t plainLength = 0;
    return EncodeFieldList(fields, plain.data(), plain.size(), plainLength) &&
           InsertPlain(name, url, autoSend, plain.data(), plainLength, nullptr);
}

std::optional<std::u16string> SiteTable::PlainValueOf(const FieldList& fields)
{
    ChainBuffer plain;
    std::size_t plainLength = 0;
    if (!EncodeFieldList(fields, plain.data(), plain.size(), plainLength))
        return std::nullopt;
    std::string text = Base64Encode(plain.data(), plainLength);
    ScopedWipe wipeText(text);
    if (!FitsTextBuffer(text))
        return std::nullopt;
    return platform::FromAnsi(text);
}

bool SiteTable::InsertPlain(const std::u16string& name, const std::u16string& url, const std::u16string& autoSend,
                            const std::uint8_t* plain, std::size_t plainLength, bool* held)
{
    if (entries_.count(name) != 0 || (batch_ && batchNames_.count(name) != 0)) {
        if (held)
            *held = true;
        return true;
    }
    // A value no reader could take apart is not stored: it would fail every later listing of the site.
    std::optional<FieldList> list = DecodeFieldList(plain, plainLength);
    if (!list)
        return false;
    SecureWipe(*list);
    std::u16string value;
    if (!EncryptValue(plain, plainLength, value, batchKey_ ? batchKey_->data() : nullptr))
        return false;

    DbTransaction transaction(db_);
    if (!batch_) {
        transaction.Begin();
        // The cache is the load's view; under the write lock the vault itself says whether the name is new.
        if (StoredNow(db_, name)) {
            if (held)
                *held = true;
            return true;
        }
    }
    {
        DbCommand command(db_, std::u16string_view(u"insert into Ledger values(?,?,?,?);"));
        command.BindText(1, name);
        command.BindText(2, url);
        command.BindText(3, autoSend);
        command.BindText(4, value);
        command.Execute();
    }
    if (batch_) {
        pendingShortcuts_.emplace_back(name, url);
        return true;
    }
    transaction.Commit();
    Shortcut(name, url);
    return true;
}

bool SiteTable::DeleteAll()
{
    ExecuteInTransaction(db_, u"Delete from Ledger;");
    static_cast<void>(CFavorite(std::u16string(ShortcutFolderName)).RemoveAllShortcuts());
    return true;
}
