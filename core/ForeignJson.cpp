/*
 * Reads the JSON export with nlohmann::json. A parse callback refuses nesting deeper than
 * kMaxDepth by throwing TooDeep, and syntax errors give a discarded value instead of an exception.
 * The encrypted flag is checked before the "items" list. Each item of type 1 with a login object
 * becomes a ForeignLogin through AddLoginOrSkip, and any other item is skipped as another kind.
 * Every string of the parsed document is wiped on each return after parsing.
 */
#include "core/ForeignJson.h"

#include <nlohmann/json.hpp>

#include "platform/Secure.h"

namespace ForeignJson {

namespace {

using Json = nlohmann::json;

// Thrown from the parse callback only to end the parse; it is caught in Read.
struct TooDeep {};

// The text of a string member; empty when missing, null or not a string.
std::u16string Text(const Json& object, const char* key)
{
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return {};
    return FromFileText(found->get_ref<const std::string&>());
}

std::u16string FirstUri(const Json& login)
{
    // Only the first entry of "uris" is used. A missing, non-array or empty list gives an empty
    // address, and AddLoginOrSkip then skips the login as NoAddress.
    const auto uris = login.find("uris");
    if (uris == login.end() || !uris->is_array() || uris->empty())
        return {};
    return Text(uris->front(), "uri");
}

// The parsed document holds every password; its strings are wiped before it goes.
void WipeStrings(Json& value)
{
    // An explicit stack of pointers replaces recursion; arrays and objects push their children,
    // and strings are wiped in place.
    std::vector<Json*> pending = {&value};
    while (!pending.empty()) {
        Json* next = pending.back();
        pending.pop_back();
        if (next->is_string())
            SecureWipe(next->get_ref<std::string&>());
        else if (next->is_structured())
            for (auto& child : *next)
                pending.push_back(&child);
    }
}

} // namespace

ForeignReading Read(std::string_view bytes)
{
    ForeignReading reading;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    Json document;
    try {
        document = Json::parse(
            bytes,
            [](int depth, Json::parse_event_t, Json&) {
                if (depth > kMaxDepth)
                    throw TooDeep{};
                return true;
            },
            false);
    } catch (const TooDeep&) {
        reading.format = ForeignFormat::BitwardenJson;
        reading.status = ForeignReading::Status::Malformed;
        return reading;
    }
    // Declared after document, so its destructor wipes the strings before document is destroyed,
    // on every return below.
    struct Wipe {
        Json& document;
        ~Wipe() { WipeStrings(document); }
    } wipe{document};
    if (document.is_discarded()) {
        reading.format = ForeignFormat::BitwardenJson;
        reading.status = ForeignReading::Status::Malformed;
        return reading;
    }
    // JSON that is not an object keeps the default NotRecognised status with format None.
    if (!document.is_object())
        return reading;
    const auto items = document.find("items");
    const auto encrypted = document.find("encrypted");
    if (encrypted != document.end() && encrypted->is_boolean() && encrypted->get<bool>()) {
        reading.format = ForeignFormat::BitwardenJson;
        reading.status = ForeignReading::Status::Encrypted;
        return reading;
    }
    if (items == document.end() || !items->is_array())
        return reading;
    reading.format = ForeignFormat::BitwardenJson;
    reading.status = ForeignReading::Status::Read;
    std::size_t place = 0;
    for (const auto& item : *items) {
        // Every item counts, skipped ones included, so a place is the item's position from 1.
        ++place;
        const auto type = item.is_object() ? item.find("type") : item.end();
        const auto login = item.is_object() ? item.find("login") : item.end();
        // Only the number 1 matches; a string "1" or a missing type counts as another kind.
        if (!item.is_object() || type == item.end() || *type != 1 || login == item.end() || !login->is_object()) {
            reading.skipped.push_back({place, SkipReason::OtherKind});
            continue;
        }
        ForeignLogin entry;
        entry.place = place;
        entry.name = Text(item, "name");
        entry.url = FirstUri(*login);
        entry.userName = Text(*login, "username");
        entry.password = Text(*login, "password");
        AddLoginOrSkip(reading, std::move(entry));
    }
    return reading;
}

} // namespace ForeignJson
