#pragma once
// What the readers of other password managers' files give: the logins of a file, and the places they passed over
// with the reason, before anything reaches the vault.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class ForeignFormat {
    None,          // none of the formats below
    ChromiumCsv,   // name,url,username,password[,note]
    FirefoxCsv,    // url,username,password,httpRealm,formActionOrigin,guid,...
    BitwardenCsv,  // folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,...
    BitwardenJson, // {"encrypted": false, "items": [...]}
    KeePassCsv,    // "Group","Title","Username","Password","URL","Notes",...
    KeePassXml,    // <KeePassFile>
};

// Why a place of the file did not become a site.
enum class SkipReason {
    OtherKind,  // a secure note, a card, an identity
    NoAddress,  // a login without an address
    NoPassword, // a login without a password
    RecycleBin, // in the recycle bin of a KeePass file
    CutOff,     // the file ends inside this row (a quoted field without its closing quote)
    TooLong,    // the user name or the password does not fit in the vault's field list
    NotStored,  // the vault could not store it (its value could not be encrypted)
};

struct ForeignLogin {
    std::u16string name; // the title or name as the file gives it; may be empty
    std::u16string url;
    std::u16string userName;
    std::u16string password;
    std::size_t place = 0; // row (CSV, the header is row 1), item (JSON) or entry (XML), from 1
};

struct ForeignSkip {
    std::size_t place = 0;
    SkipReason reason = SkipReason::OtherKind;
};

// The outcome of reading a file, before the vault is touched.
struct ForeignReading {
    enum class Status {
        Read,          // `logins` and `skipped` hold what the file holds
        NotRecognised, // the content is none of the formats
        Malformed,     // recognised, but not well-formed (JSON or XML that does not parse, nesting too deep)
        Encrypted,     // an encrypted export: nothing can be read without the other manager
    };
    Status status = Status::NotRecognised;
    ForeignFormat format = ForeignFormat::None;
    std::vector<ForeignLogin> logins;
    std::vector<ForeignSkip> skipped;

    ForeignReading() = default;
    ~ForeignReading();
    ForeignReading(ForeignReading&&) = default;
    ForeignReading& operator=(ForeignReading&&) = default;
    ForeignReading(const ForeignReading&) = delete;
    ForeignReading& operator=(const ForeignReading&) = delete;
};

// The readers decide with these what a place of the file becomes: a skip when it has no address or no password,
// else a login. Wipes nothing; the reading owns the texts.
void AddLoginOrSkip(ForeignReading& reading, ForeignLogin&& login);

// The host of an address ("https://user@www.example.com:8080/x" gives "www.example.com"; "example.com/x" gives
// "example.com"); empty when there is none.
std::u16string HostOf(std::u16string_view url);

// A field's text from a file in UTF-8, invalid sequences dropped. The readers remove the file's byte-order mark
// before parsing; inside a field, U+FEFF is data.
std::u16string FromFileText(std::string_view bytes);

// The suite's name for a format ("Chromium CSV", "KeePass XML", ...), and the word for its places ("row", "item",
// "entry").
std::u16string FormatName(ForeignFormat format);
std::u16string PlaceWord(ForeignFormat format);
