/*
 * Writes the vault to a file another password manager can import, and turns the outcome into the
 * user's message. Export checks the logon, reads every site through the table (Open,
 * LoadForReading and BeginReading before any read), builds the bytes with ChromiumCsv or
 * KeePassXml and hands them to platform::ReplaceFilePrivately. Each plain copy of a user name or
 * password along the way is wiped: the converted strings in the helpers, the document's values
 * after saving, the logins through a guard and the output bytes after writing.
 */
#include "core/ForeignExport.h"

#include <csv.h>
#include <openssl/rand.h>
#include <pugixml.hpp>

#include "core/Base64.h"
#include "core/DatabaseError.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "platform/SafeFile.h"
#include "platform/Secure.h"
#include "platform/Text.h"

namespace ForeignExport {

namespace {

// Decimal text of a count, for the messages built by Describe.
std::u16string Count(std::size_t n)
{
    return platform::FromAnsi(std::to_string(n));
}

// One field between quotes, inner quotes doubled (RFC 4180), appended to `out`.
void AppendField(std::string& out, const std::u16string& text)
{
    std::string plain = platform::ToAnsi(text);
    // Worst case every byte is a quote and is doubled, plus the two enclosing quotes: "a"b" (3
    // bytes) gives 5 bytes of room and becomes "a""b" in 6.
    std::string quoted(plain.size() * 2 + 2, '\0');
    quoted.resize(csv_write(quoted.data(), quoted.size(), plain.data(), plain.size()));
    out += quoted;
    SecureWipe(plain);
    SecureWipe(quoted);
}

// XML 1.0 cannot carry most control characters, and a carriage return would come back as a line feed.
bool XmlCanHold(const std::u16string& text)
{
    // Tab and line feed are kept; 0xFFFE and 0xFFFF are rejected too.
    for (char16_t c : text)
        if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF)
            return false;
    return true;
}

std::string NewUuid()
{
    std::uint8_t bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for an entry's UUID");
    // Entries and the group each get a fresh random UUID, written as Base64 of its 16 bytes; no
    // random bytes throws, which Export does not catch.
    return Base64Encode(bytes, sizeof bytes);
}

void AddString(pugi::xml_node entry, const char* key, const std::u16string& value, bool protect = false)
{
    auto string = entry.append_child("String");
    string.append_child("Key").text().set(key);
    auto text = string.append_child("Value");
    if (protect)
        text.append_attribute("ProtectInMemory") = "True";
    std::string plain = platform::ToAnsi(value);
    text.text().set(plain.c_str());
    SecureWipe(plain);
}

struct StringWriter : pugi::xml_writer {
    std::string bytes;
    void write(const void* data, std::size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

} // namespace

std::optional<ForeignFormat> FormatByName(std::string_view name)
{
    if (name == "chromium-csv")
        return ForeignFormat::ChromiumCsv;
    if (name == "keepass-xml")
        return ForeignFormat::KeePassXml;
    return std::nullopt;
}

std::string ChromiumCsv(const std::vector<ForeignLogin>& logins)
{
    // Each row leaves the fifth column, the note, empty by ending in ",\r\n".
    std::string out = "name,url,username,password,note\r\n";
    // Room for the whole file at once, so that no copy of the passwords is left behind by a growing buffer
    // (quotes doubled at worst, each character at most three UTF-8 bytes).
    std::size_t room = out.size();
    // Six bytes per character (doubling times three UTF-8 bytes); the 16 covers eight quotes,
    // three commas and ",\r\n". Name 3, address 10, user 4, password 8 characters: 25 × 6 + 16 =
    // 166 bytes.
    for (const auto& login : logins)
        room += 6 * (login.name.size() + login.url.size() + login.userName.size() + login.password.size()) + 16;
    out.reserve(room);
    for (const auto& login : logins) {
        AppendField(out, login.name);
        out += ',';
        AppendField(out, login.url);
        out += ',';
        AppendField(out, login.userName);
        out += ',';
        AppendField(out, login.password);
        out += ",\r\n";
    }
    return out;
}

std::string KeePassXml(const std::vector<ForeignLogin>& logins, std::size_t& unwritable)
{
    // Reset first: the count covers this call only.
    unwritable = 0;
    pugi::xml_document document;
    auto file = document.append_child("KeePassFile");
    auto meta = file.append_child("Meta");
    meta.append_child("Generator").text().set("Orvanta");
    meta.append_child("DatabaseName").text().set("Orvanta");
    meta.append_child("RecycleBinEnabled").text().set("False");
    auto group = file.append_child("Root").append_child("Group");
    group.append_child("UUID").text().set(NewUuid().c_str());
    group.append_child("Name").text().set("Orvanta");
    for (const auto& login : logins) {
        // A login with any field the XML cannot hold is left out whole, never written in part.
        if (!XmlCanHold(login.name) || !XmlCanHold(login.url) || !XmlCanHold(login.userName) ||
            !XmlCanHold(login.password)) {
            ++unwritable;
            continue;
        }
        auto entry = group.append_child("Entry");
        entry.append_child("UUID").text().set(NewUuid().c_str());
        AddString(entry, "Title", login.name);
        AddString(entry, "URL", login.url);
        AddString(entry, "UserName", login.userName);
        AddString(entry, "Password", login.password, true);
        AddString(entry, "Notes", {});
    }
    StringWriter writer;
    // The whole document lands in writer.bytes, indented with tabs.
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    // The document's own copy of the passwords.
    for (auto entry : group.children("Entry"))
        for (auto string : entry.children("String")) {
            // The text is overwritten in the document's own buffer before the document is
            // destroyed; an empty value gives length 0.
            char* text = const_cast<char*>(string.child("Value").text().get());
            SecureWipe(text, std::char_traits<char>::length(text));
        }
    // Moved, so no second copy of the passwords is made.
    return std::move(writer.bytes);
}

Result Export(SiteTable& table, const std::u16string& path, ForeignFormat format, const std::u16string& favoritesRoot)
{
    Result result;
    if (!SessionKeyMapping::IsLoggedOn()) {
        result.outcome = Outcome::NotLoggedOn;
        return result;
    }
    std::vector<ForeignLogin> logins;
    // The guard wipes the logins on every exit from Export, early returns and exceptions included.
    struct Wipe {
        std::vector<ForeignLogin>& logins;
        ~Wipe()
        {
            for (auto& login : logins) {
                SecureWipe(login.userName);
                SecureWipe(login.password);
            }
        }
    } wipe{logins};
    try {
        table.Open();
        table.LoadForReading(favoritesRoot); // reading only: the shortcut files stay as they are
        table.BeginReading();
        for (std::size_t i = 0; i < table.Count(); ++i) {
            const int index = static_cast<int>(i);
            ForeignLogin login;
            table.GetSite(index, login.name, login.url);
            // A site whose values cannot be decrypted is counted in leftOut, and whatever was
            // filled in is wiped.
            if (table.GetCredentials(index, login.name, login.userName, login.password)) {
                logins.push_back(std::move(login));
            } else {
                ++result.leftOut;
                SecureWipe(login.userName);
                SecureWipe(login.password);
            }
        }
    } catch (const sqlite3x::database_error& error) {
        // The table is closed and nothing is written; the engine's message is kept for Describe.
        table.CloseQuietly();
        result.outcome = Outcome::DatabaseError;
        result.databaseError = error.what();
        return result;
    }
    table.CloseQuietly();
    std::string bytes =
        format == ForeignFormat::KeePassXml ? KeePassXml(logins, result.unwritable) : ChromiumCsv(logins);
    const bool written = platform::ReplaceFilePrivately(path, bytes);
    SecureWipe(bytes);
    if (!written) {
        result.outcome = Outcome::WriteFailed;
        return result;
    }
    // leftOut sites never reached logins, so only unwritable is subtracted: 10 logins with 2
    // unwritable give 8.
    result.written = logins.size() - result.unwritable;
    return result;
}

VaultBackup::Message Describe(ForeignFormat format, const Result& result)
{
    switch (result.outcome) {
    case Outcome::NotLoggedOn:
        return {u"You must input your master key to login. ", true};
    case Outcome::WriteFailed:
        return {u"The file could not be written. Any earlier file of that name is unchanged.", true};
    case Outcome::DatabaseError:
        return {platform::FromAnsi(result.databaseError), true};
    case Outcome::Done:
        break;
    }
    // The short message only when every site is in the file; otherwise the counts follow, one line
    // each.
    if (result.leftOut == 0 && result.unwritable == 0)
        return {u"Export data successful ", false};
    std::u16string text =
        u"Export data finished with " + Count(result.written) + u" entries in the " + FormatName(format) + u" file.";
    if (result.leftOut != 0)
        text += u"\n" + Count(result.leftOut) + u" entries could not be decrypted and are not in the file.";
    if (result.unwritable != 0)
        text += u"\n" + Count(result.unwritable) +
                u" entries hold a control character that the file cannot carry and are not in it.";
    return {text, true};
}

} // namespace ForeignExport
