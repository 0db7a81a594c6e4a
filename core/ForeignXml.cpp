#include "core/ForeignXml.h"

#include <cstring>
#include <pugixml.hpp>
#include <vector>

#include "platform/Secure.h"

namespace ForeignXml {

namespace {

std::u16string Field(const pugi::xml_node& entry, const char* key)
{
    for (const auto& string : entry.children("String")) {
        if (std::strcmp(string.child_value("Key"), key) == 0)
            return FromFileText(string.child_value("Value"));
    }
    return {};
}

// The document's text holds every password; it is wiped before the document goes.
void WipeText(pugi::xml_document& document)
{
    std::vector<pugi::xml_node> pending = {document};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            char* text = const_cast<char*>(node.value());
            SecureWipe(text, std::strlen(text));
        }
        for (const auto& child : node.children())
            pending.push_back(child);
    }
}

} // namespace

ForeignReading Read(std::string_view bytes)
{
    ForeignReading reading;
    pugi::xml_document document;
    // The default parse leaves out the document type declaration and expands only the five predefined entities
    // and character references. A value of white space alone (a password of spaces) is kept.
    const pugi::xml_parse_result parsed = document.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    struct Wipe {
        pugi::xml_document& document;
        ~Wipe() { WipeText(document); }
    } wipe{document};
    const pugi::xml_node file = document.child("KeePassFile");
    if (!parsed) {
        // A file cut short still shows what it meant to be.
        if (file || std::string_view(bytes).find("<KeePassFile") != std::string_view::npos) {
            reading.format = ForeignFormat::KeePassXml;
            reading.status = ForeignReading::Status::Malformed;
        }
        return reading;
    }
    if (!file)
        return reading;
    reading.format = ForeignFormat::KeePassXml;
    reading.status = ForeignReading::Status::Read;
    const std::string recycleBin = file.child("Meta").child_value("RecycleBinUUID");
    // Depth first, in document order; a stack in place of recursion, so that deep nesting cannot exhaust it.
    struct Pending {
        pugi::xml_node group;
        bool binned;
    };
    std::vector<Pending> pending;
    const auto root = file.child("Root");
    for (auto group = root.last_child(); group; group = group.previous_sibling())
        if (std::strcmp(group.name(), "Group") == 0)
            pending.push_back({group, false});
    std::size_t place = 0;
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        const bool binned = current.binned || (!recycleBin.empty() && recycleBin == current.group.child_value("UUID"));
        for (const auto& entry : current.group.children("Entry")) {
            ++place;
            if (binned) {
                reading.skipped.push_back({place, SkipReason::RecycleBin});
                continue;
            }
            ForeignLogin login;
            login.place = place;
            login.name = Field(entry, "Title");
            login.url = Field(entry, "URL");
            login.userName = Field(entry, "UserName");
            login.password = Field(entry, "Password");
            AddLoginOrSkip(reading, std::move(login));
        }
        std::vector<pugi::xml_node> children;
        for (const auto& child : current.group.children("Group"))
            children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back({*it, binned});
    }
    return reading;
}

} // namespace ForeignXml
