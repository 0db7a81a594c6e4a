// The INI reader and writer, on a real file: any text read by section and key, then one key written; the
// written key reads back, and every other key read before reads the same afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/IniFile.h"
#include "platform/Text.h"

namespace {

std::string FilePath()
{
    static const std::string path = [] {
        char folder[] = "/tmp/orvanta-fuzz-ini-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        return std::string(folder) + "/fuzz.ini";
    }();
    return path;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Section and key names the input itself mentions, plus fixed ones.
std::vector<std::u16string> NamesIn(const std::string& text, char open, char close)
{
    std::vector<std::u16string> names{u"Setting", u"SetupPath"};
    for (std::size_t start = 0; start < text.size() && names.size() < 8;) {
        const auto end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto a = open ? line.find(open) : 0;
        const auto b = line.find(close, a == std::string::npos ? 0 : a + 1);
        if (a != std::string::npos && b != std::string::npos && b > a + (open ? 1 : 0))
            names.push_back(platform::FromAnsi(line.substr(open ? a + 1 : 0, b - a - (open ? 1 : 0))));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return names;
}

// A section name as the reader compares it: blanks around it trimmed, ASCII letters folded.
std::string Comparable(const std::u16string& name)
{
    std::string text = platform::ToAnsi(name);
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string path = FilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    const std::u16string file = platform::FromNative(path);
    const auto sections = NamesIn(text, '[', ']');
    const auto keys = NamesIn(text, '\0', '=');

    std::vector<std::u16string> read;
    for (const auto& section : sections)
        for (const auto& key : keys) {
            read.push_back(platform::ReadIniString(file, section, key, u"\x01missing"));
            (void)platform::ReadIniInt(file, section, key, 7);
        }

    const std::u16string section = sections.back(), key = keys.back(), value = u"fuzz value";
    if (!platform::WriteIniString(file, section, key, value))
        return 0; // names the file form cannot hold are refused
    Require(platform::ReadIniString(file, section, key, u"") == value);
    // Sections other than the written one read exactly as before.
    std::size_t i = 0;
    for (const auto& s : sections)
        for (const auto& k : keys) {
            const std::u16string now = platform::ReadIniString(file, s, k, u"\x01missing");
            if (Comparable(s) != Comparable(section))
                Require(now == read[i]);
            ++i;
        }
    return 0;
}
