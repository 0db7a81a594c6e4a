/*
 * Imports another manager's password export into the vault in two stages: Import checks for a
 * session, reads the first bytes to tell the format, reads the whole file within the size limit
 * and hands it to the matching reader; Store then writes the logins through the site table in one
 * batch. Raw file bytes are wiped as soon as they are parsed. During Store, TakenNames decides for
 * each candidate name whether it is free, already holds the same login, or belongs to another
 * site. SkipList and Describe turn the resulting counts and skips into the user's message.
 */
#include "core/ForeignImport.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/Base64.h"
#include "core/DatabaseError.h"
#include "core/FieldList.h"
#include "core/ForeignCsv.h"
#include "core/ForeignJson.h"
#include "core/ForeignXml.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "platform/BoundedRead.h"
#include "platform/Secure.h"
#include "platform/Text.h"

namespace ForeignImport {

namespace {

// Decimal text of a count; the digits are plain ASCII, so the ANSI conversion gives them
// unchanged.
std::u16string Count(std::size_t n)
{
    return platform::FromAnsi(std::to_string(n));
}

// The first character that is not white space, after a byte-order mark.
char FirstSignificant(std::string_view bytes)
{
    // Skipping the three-byte UTF-8 mark lets a file that starts with one still show its '{' or
    // '<'.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    const auto at = bytes.find_first_not_of(" \t\r\n");
    // '\0' stands for empty or all-white-space input, which Recognise turns into None.
    return at == std::string_view::npos ? '\0' : bytes[at];
}

// The Base64 text of the serialised field list of a login; false when it does not fit.
bool PlainValue(const ForeignLogin& login, std::u16string& value)
{
    // The user name triple goes in only when there is a user name; the password triple is always
    // appended after it. EncodeFieldList fails when the list does not fit the vault's value
    // buffer, which Store reports as TooLong. Every plaintext copy (list, serialised bytes, Base64
    // text) is wiped on the way out.
    FieldList list;
    ScopedWipe wipeList(list);
    if (!login.userName.empty())
        list = {u"text", u"username", login.userName};
    list.insert(list.end(), {u"password", u"password", login.password});
    SecureArray<SiteTable::kValueBufferSize> serialised;
    std::size_t length = 0;
    if (!EncodeFieldList(list, serialised.data(), serialised.size(), length))
        return false;
    std::string text = Base64Encode(serialised.data(), length);
    value = platform::FromAnsi(text);
    SecureWipe(text);
    return true;
}

// The sites whose names are taken: those loaded from the vault, looked at (decrypted) only when a login's name
// meets them, and those this import stored.
class TakenNames {
public:
    // Holds a reference to the table, which must stay open and loaded for as long as this object
    // is used, as it is inside Store.
    explicit TakenNames(SiteTable& table) : table_(table) {}

    enum class Match { Free, Same, Other };

    // Names this import stored are answered from stored_ without decrypting anything. Only a name
    // that is in the vault costs a decryption. Example: the vault has "mail" with another user
    // name, so "mail" gives Other and the caller tries "mail (2)".
    Match Compare(const std::u16string& name, const ForeignLogin& login)
    {
        const auto stored = stored_.find(name);
        if (stored != stored_.end())
            return stored->second == std::make_pair(login.url, login.userName) ? Match::Same : Match::Other;
        const int index = table_.IndexOf(name);
        if (index < 0)
            return Match::Free;
        std::u16string siteName, url, userName, password;
        ScopedWipe wipe(password);
        // GetSite fills siteName, which GetCredentials then takes together with the index.
        table_.GetSite(index, siteName, url);
        // A site that cannot be decrypted is not known to be the same: the login gets a name of its own.
        if (!table_.GetCredentials(index, siteName, userName, password))
            return Match::Other;
        return url == login.url && userName == login.userName ? Match::Same : Match::Other;
    }

    // Records the address and user name, so that a later login of the same file with the same
    // name, address and user name counts as Same rather than being stored twice.
    void Add(const std::u16string& name, const ForeignLogin& login) { stored_[name] = {login.url, login.userName}; }

private:
    SiteTable& table_;
    // Maps a name to its (address, user name); no password is kept here.
    std::map<std::u16string, std::pair<std::u16string, std::u16string>> stored_;
};

std::u16string ReasonText(SkipReason reason)
{
    switch (reason) {
    case SkipReason::OtherKind:
        return u"not a login";
    case SkipReason::NoAddress:
        return u"no address";
    case SkipReason::NoPassword:
        return u"no password";
    case SkipReason::RecycleBin:
        return u"in the recycle bin";
    case SkipReason::CutOff:
        return u"cut off by the end of the file";
    case SkipReason::TooLong:
        return u"user name or password too long";
    case SkipReason::NotStored:
        return u"could not be encrypted";
    }
    // Reached only for a value outside the listed reasons.
    return {};
}

} // namespace

ForeignFormat Recognise(std::string_view head)
{
    // '{' and '<' are taken on sight; whether the root really is an export is left to the full
    // reader.
    switch (FirstSignificant(head)) {
    case '{':
        return ForeignFormat::BitwardenJson;
    case '<':
        return ForeignFormat::KeePassXml;
    case '\0':
        return ForeignFormat::None;
    default:
        break;
    }
    // Text with zero bytes (the backup file is UTF-16) is no CSV of these formats.
    if (head.find('\0') != std::string_view::npos)
        return ForeignFormat::None;
    // Only the first record, the header, is parsed, and ForeignCsv::Recognise tells the CSV
    // variant from it.
    const ForeignCsv::Records records = ForeignCsv::Parse(head, 1);
    if (records.rows.empty())
        return ForeignFormat::None;
    return ForeignCsv::Recognise(records.rows.front());
}

ForeignReading Read(std::string_view bytes)
{
    // Recognises again from the same first kHeadBytes, so Read also works on bytes already in
    // memory; every CSV variant goes to the one CSV reader.
    switch (Recognise(bytes.substr(0, kHeadBytes))) {
    case ForeignFormat::None:
        return {};
    case ForeignFormat::BitwardenJson:
        return ForeignJson::Read(bytes);
    case ForeignFormat::KeePassXml:
        return ForeignXml::Read(bytes);
    default:
        return ForeignCsv::Read(bytes);
    }
}

// Example: no name and the address "/x" give an empty host (HostOf stops at '/'), so "/x" itself
// is the name.
std::u16string BaseName(const ForeignLogin& login)
{
    if (!login.name.empty())
        return login.name;
    std::u16string host = HostOf(login.url);
    return host.empty() ? login.url : host;
}

Result Import(SiteTable& table, const std::u16string& path, const std::u16string& favoritesRoot)
{
    Result result;
    if (!SessionKeyMapping::IsLoggedOn()) {
        result.outcome = Outcome::NotLoggedOn;
        return result;
    }
    // The head is read first and bounded to kHeadBytes, so a file in no known format is refused
    // without reading all of it.
    platform::BoundedRead head = platform::ReadFileBounded(path, kHeadBytes, true);
    if (!head.bytes) {
        result.outcome = Outcome::ReadFailed;
        return result;
    }
    result.format = Recognise(*head.bytes);
    // The head may already hold passwords, so it is wiped once the format is known.
    SecureWipe(*head.bytes);
    if (result.format == ForeignFormat::None) {
        result.outcome = Outcome::NotRecognised;
        return result;
    }
    platform::BoundedRead file = platform::ReadFileBounded(path, kMaxFileBytes);
    if (!file.bytes) {
        // tooLarge separates a refusal for size from a failed read.
        result.outcome = file.tooLarge ? Outcome::TooLarge : Outcome::ReadFailed;
        return result;
    }
    ForeignReading reading = Read(*file.bytes);
    SecureWipe(*file.bytes);
    // A reader that could not confirm its format reports None; the format told from the head is
    // kept then, so the message can still name it.
    result.format = reading.format == ForeignFormat::None ? result.format : reading.format;
    switch (reading.status) {
    case ForeignReading::Status::Read:
        break;
    case ForeignReading::Status::NotRecognised:
        result.outcome = Outcome::NotRecognised;
        return result;
    case ForeignReading::Status::Malformed:
        result.outcome = Outcome::Malformed;
        return result;
    case ForeignReading::Status::Encrypted:
        result.outcome = Outcome::Encrypted;
        return result;
    }
    // Store checks the session again, because it can also be called on its own.
    return Store(table, reading, favoritesRoot);
}

Result Store(SiteTable& table, const ForeignReading& reading, const std::u16string& favoritesRoot)
{
    // The reader's skips are carried over first, and the skips of this stage are appended after
    // them.
    Result result;
    result.format = reading.format;
    result.skipped = reading.skipped;
    if (!SessionKeyMapping::IsLoggedOn()) {
        result.outcome = Outcome::NotLoggedOn;
        return result;
    }
    try {
        table.Open();
        table.Load(favoritesRoot);
        table.BeginReading(); // one look at the session block for the names that meet stored sites
        table.BeginBatch();
        TakenNames taken(table);
        for (const ForeignLogin& login : reading.logins) {
            std::u16string value;
            ScopedWipe wipeValue(value);
            // The encoded field list is larger than the vault's value buffer.
            if (!PlainValue(login, value)) {
                result.skipped.push_back({login.place, SkipReason::TooLong});
                continue;
            }
            const std::u16string base = BaseName(login);
            // n = 1 tries the base name; n = 2 tries "base (2)", and so on. The loop ends on Same,
            // on a stored insert, or on a failed insert. Example: "mail" is Other and "mail (2)"
            // is Free, so the login is stored as "mail (2)" and counts as both imported and
            // renamed.
            for (std::size_t n = 1;; ++n) {
                const std::u16string name = n == 1 ? base : base + u" (" + Count(n) + u")";
                const TakenNames::Match match = taken.Compare(name, login);
                if (match == TakenNames::Match::Other)
                    continue;
                if (match == TakenNames::Match::Same) {
                    ++result.alreadyThere;
                    break;
                }
                bool held = false;
                // The automatic submit flag is stored as "0". A false return means the value could
                // not be stored; held reports that the name was taken after the load.
                if (!table.InsertEntry(name, login.url, u"0", value, &held)) {
                    result.skipped.push_back({login.place, SkipReason::NotStored});
                    break;
                }
                if (held) // stored by another program since the load: the next number
                    continue;
                taken.Add(name, login);
                ++result.imported;
                if (n != 1)
                    ++result.renamed;
                break;
            }
        }
        // CommitBatch gives the number of sites whose shortcut could not be written.
        result.shortcutsFailed = table.CommitBatch();
    } catch (const sqlite3x::database_error& error) {
        table.CloseQuietly(); // rolls the batch back: nothing of this import stays
        result.outcome = Outcome::DatabaseError;
        result.databaseError = error.what();
        // After the rollback nothing of the import is stored, so the counts are reset; the skips
        // are kept.
        result.imported = result.renamed = result.alreadyThere = 0;
        return result;
    }
    // The table is closed after a successful commit as well.
    table.CloseQuietly();
    return result;
}

std::u16string SkipList(const Result& result)
{
    // Example: a reason with seven places lists five of them, then " and 2 more".
    constexpr std::size_t kListed = 5;
    // A std::map keeps the reasons in the order of their enumerators, so the groups always appear
    // in the same order.
    std::map<SkipReason, std::vector<std::size_t>> byReason;
    for (const auto& skip : result.skipped)
        byReason[skip.reason].push_back(skip.place);
    const std::u16string word = PlaceWord(result.format);
    std::u16string text;
    for (auto& [reason, places] : byReason) {
        std::sort(places.begin(), places.end());
        if (!text.empty())
            text += u"; ";
        // The plural is made by appending "s", as in "rows" and "entries" being "entrys"? No: only
        // "row", "item" and "entry" come from PlaceWord, and each gains a plain "s".
        text += places.size() == 1 ? word : word + u"s";
        text += u" ";
        for (std::size_t i = 0; i < places.size() && i < kListed; ++i)
            text += (i == 0 ? u"" : u", ") + Count(places[i]);
        if (places.size() > kListed)
            text += u" and " + Count(places.size() - kListed) + u" more";
        text += u": " + ReasonText(reason);
    }
    return text;
}

VaultBackup::Message Describe(const Result& result)
{
    // source is used only in the Done message; the error messages name the format themselves.
    const std::u16string source = u"the " + FormatName(result.format) + u" file";
    switch (result.outcome) {
    case Outcome::NotLoggedOn:
        return {u"You must input your master key to login. ", true};
    case Outcome::ReadFailed:
        return {u"The file could not be read. Nothing was imported.", true};
    case Outcome::TooLarge:
        // kMaxFileBytes is 32 << 20, so shifting right by 20 gives "32".
        return {u"The file is larger than " + Count(kMaxFileBytes >> 20) +
                    u" MB, more than any password export. Nothing was imported.",
                true};
    case Outcome::NotRecognised:
        return {u"The file is neither an Orvanta backup nor a password export of a known manager. Nothing was "
                u"imported.",
                true};
    case Outcome::Malformed:
        return {u"The " + FormatName(result.format) +
                    u" file is damaged or incomplete and cannot be read. Nothing was imported.",
                true};
    case Outcome::Encrypted:
        return {u"The " + FormatName(result.format) +
                    u" file is encrypted. Export it again without encryption, then import that file. Nothing was "
                    u"imported.",
                true};
    case Outcome::DatabaseError:
        return {platform::FromAnsi(result.databaseError), true};
    case Outcome::Done:
        break;
    }
    // The short message is shown only when every login went in under its own name; no logins at
    // all with no skips also gives it.
    if (result.skipped.empty() && result.renamed == 0 && result.alreadyThere == 0 && result.shortcutsFailed == 0)
        return {u"Import data successful ", false};
    std::u16string text =
        u"Import data finished with " + Count(result.imported) + u" imported entries from " + source + u".";
    if (result.renamed != 0)
        text += u"\n" + Count(result.renamed) +
                u" of them have a number after their name: a different site of that name is in the vault.";
    if (result.alreadyThere != 0)
        text += u"\n" + Count(result.alreadyThere) + u" were in the vault already.";
    if (!result.skipped.empty())
        text += u"\n" + Count(result.skipped.size()) + u" were left out: " + SkipList(result) + u".";
    if (result.shortcutsFailed != 0)
        text += u"\n" + Count(result.shortcutsFailed) +
                u" entries have no shortcut: their shortcut file could not be written (is the disk full?).";
    // The flag is true for every failure outcome above, and for Done only when something was
    // skipped or a shortcut failed; renamed and already-present logins alone leave it false.
    return {text, !result.skipped.empty() || result.shortcutsFailed != 0};
}

} // namespace ForeignImport
