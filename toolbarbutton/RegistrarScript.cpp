/*
 * Turns registrar script text into a tree of roots and keys and applies that tree to the registry.
 * Tokenize splits the text into words, quoted texts, braces and '=', and makes the %NAME%
 * replacements token by token. Parser then descends through the tokens, one Body per brace block,
 * building ScriptKey trees. Register writes each key depth-first in script order. Unregister
 * visits keys in reverse order, children before their parent, so a key is emptied before it is
 * judged for deletion.
 */
#include "toolbarbutton/RegistrarScript.h"

#include <cstdlib>

#include "platform/Text.h"

namespace quickpick {

namespace {

using platform::Hive;

// A quoted token is always a name or a text: a quoted "{" or "val" is never a symbol or a keyword.
struct Token {
    std::u16string text;
    bool quoted = false;
    bool IsSymbol(char16_t symbol) const { return !quoted && text.size() == 1 && text[0] == symbol; }
};

bool SameWord(const Token& token, std::u16string_view word)
{
    return !token.quoted && platform::EqualsNoCase(token.text, word);
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Expands %NAME% in one token. The scan resumes after the closing percent, so "%%" gives "%" and
// "a%X%b" with X=1 gives "a1b"; inserted text is never rescanned. An unpaired percent or an
// unknown name gives nullopt, which fails the parse.
std::optional<std::u16string> Replace(const std::u16string& text, const RegistrarScript::Replacements& replacements)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out += text[i];
            continue;
        }
        const auto end = text.find(u'%', i + 1);
        if (end == std::u16string::npos)
            return std::nullopt;
        const std::u16string name = text.substr(i + 1, end - i - 1);
        if (name.empty()) {
            out += u'%';
        } else {
            const auto found = replacements.find(name);
            if (found == replacements.end())
                return std::nullopt;
            out += found->second;
        }
        i = end;
    }
    return out;
}

// '=' is always a token of its own, so "a=b" gives three tokens. A quoted text runs to the next
// lone quote ('' inside is one quote) and fails if it is never closed. A bare word stops at a
// blank, '=' or a quote.
std::optional<std::vector<Token>> Tokenize(std::u16string_view text, const RegistrarScript::Replacements& replacements)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        Token token;
        if (text[i] == u'=') {
            token.text = text[i++];
            tokens.push_back(token);
            continue;
        }
        if (text[i] == u'\'') {
            token.quoted = true;
            ++i;
            for (;;) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == u'\'') {
                    if (i + 1 < text.size() && text[i + 1] == u'\'') {
                        token.text += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text += text[i++];
            }
        } else {
            // A brace standing alone opens or closes a key; within a word it is part of a name ({CLSID}).
            while (i < text.size() && !IsBlank(text[i]) && text[i] != u'=' && text[i] != u'\'')
                token.text += text[i++];
            // Lone braces skip Replace. Every other token is replaced only after splitting, so a
            // replacement holding blanks or braces stays one token.
            if (token.text == u"{" || token.text == u"}") {
                tokens.push_back(std::move(token));
                continue;
            }
        }
        auto replaced = Replace(token.text, replacements);
        if (!replaced)
            return std::nullopt;
        token.text = std::move(*replaced);
        tokens.push_back(std::move(token));
    }
    return tokens;
}

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // An empty script parses to no roots. Root bodies get no owner, so a "val" directly under a
    // hive fails.
    std::optional<std::vector<ScriptRoot>> Script()
    {
        std::vector<ScriptRoot> roots;
        while (!AtEnd()) {
            ScriptRoot root;
            const Token& name = Next();
            if (SameWord(name, u"HKCR") || SameWord(name, u"HKEY_CLASSES_ROOT"))
                root.hive = Hive::ClassesRoot;
            else if (SameWord(name, u"HKCU") || SameWord(name, u"HKEY_CURRENT_USER"))
                root.hive = Hive::CurrentUser;
            else
                return std::nullopt;
            if (!Expect(u'{') || !Body(root.keys, nullptr))
                return std::nullopt;
            roots.push_back(std::move(root));
        }
        return roots;
    }

private:
    bool AtEnd() const { return at_ >= tokens_.size(); }
    // Past the end it gives an empty unquoted token, which IsName rejects, so a script cut short
    // fails the next check.
    const Token& Next()
    {
        static const Token kNone;
        return AtEnd() ? kNone : tokens_[at_++];
    }
    bool Peek(char16_t symbol) const { return !AtEnd() && tokens_[at_].IsSymbol(symbol); }
    bool Expect(char16_t symbol) { return !AtEnd() && Next().IsSymbol(symbol); }
    static bool IsName(const Token& token)
    {
        return !token.text.empty() && !token.IsSymbol(u'{') && !token.IsSymbol(u'}') && !token.IsSymbol(u'=');
    }

    // "= type 'value'"
    std::optional<platform::RegValue> Value()
    {
        // For d, strtoul with base 0 takes decimal, 0x hex and leading-0 octal: '0x10' gives 16
        // and '010' gives 8. Trailing characters or more than 32 bits fail. A quoted empty text
        // passes as a value; the empty token from the end does not.
        if (!Expect(u'='))
            return std::nullopt;
        const Token type = Next();
        const Token value = Next();
        if (!IsName(type) || (!IsName(value) && !value.quoted))
            return std::nullopt;
        if (SameWord(type, u"s"))
            return platform::RegValue::String(value.text);
        if (SameWord(type, u"e"))
            return platform::RegValue::String(value.text, platform::REG_EXPAND_SZ);
        if (SameWord(type, u"d")) {
            const std::string digits = platform::ToAnsi(value.text);
            char* end = nullptr;
            const unsigned long number = std::strtoul(digits.c_str(), &end, 0);
            if (digits.empty() || *end != '\0' || number > 0xFFFFFFFFul)
                return std::nullopt;
            return platform::RegValue::Dword(static_cast<std::uint32_t>(number));
        }
        return std::nullopt;
    }

    // The entries up to the closing brace.
    bool Body(std::vector<ScriptKey>& keys, ScriptKey* owner)
    {
        // Consumes entries through the closing '}'; running out of tokens first fails. owner
        // receives the "val" entries of this block.
        for (;;) {
            if (AtEnd())
                return false;
            if (Peek(u'}')) {
                Next();
                return true;
            }
            Token word = Next();
            if (SameWord(word, u"val")) {
                const Token name = Next();
                auto value = Value();
                if (!owner || !IsName(name) || !value)
                    return false;
                owner->values.push_back({name.text, std::move(*value)});
                continue;
            }
            ScriptKey key;
            if (SameWord(word, u"NoRemove"))
                key.removal = ScriptKey::Removal::NeverRemoved;
            else if (SameWord(word, u"ForceRemove"))
                key.removal = ScriptKey::Removal::ForceRemoved;
            // A removal keyword is followed by the name; otherwise the word already read is the
            // name.
            if (key.removal != ScriptKey::Removal::Removed)
                word = Next();
            // Each key names one registry level and Join builds the paths from them, so a
            // backslash in a name is refused.
            if (!IsName(word) || word.text.find(u'\\') != std::u16string::npos)
                return false;
            key.name = word.text;
            if (Peek(u'=')) {
                auto value = Value();
                if (!value)
                    return false;
                key.defaultValue = std::move(*value);
            }
            if (Peek(u'{')) {
                Next();
                // The key is pushed only after its whole body has parsed, keeping script order.
                if (!Body(key.keys, &key))
                    return false;
            }
            keys.push_back(std::move(key));
        }
    }

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
};

// An empty parent is the hive's top: Join(u"", u"CLSID") gives "CLSID".
std::u16string Join(const std::u16string& parent, const std::u16string& name)
{
    return parent.empty() ? name : parent + u'\\' + name;
}

// A force-removed key that exists is deleted first. Then the key is created and filled with its
// default value, its named values and its children, in script order. A failing registry call gives
// E_ACCESSDENIED; a child's failure is passed up unchanged.
com::HRESULT RegisterKey(Hive hive, const std::u16string& parent, const ScriptKey& key)
{
    const std::u16string path = Join(parent, key.name);
    if (key.removal == ScriptKey::Removal::ForceRemoved && platform::RegKeyExists(hive, path) &&
        !platform::RegDeleteKey(hive, path))
        return com::E_ACCESSDENIED;
    if (!platform::RegCreateKey(hive, path))
        return com::E_ACCESSDENIED;
    if (key.defaultValue && !platform::RegSetValue(hive, path, u"", *key.defaultValue))
        return com::E_ACCESSDENIED;
    for (const auto& value : key.values) {
        if (!platform::RegSetValue(hive, path, value.name, value.value))
            return com::E_ACCESSDENIED;
    }
    for (const auto& child : key.keys) {
        const com::HRESULT result = RegisterKey(hive, path, child);
        if (com::Failed(result))
            return result;
    }
    return com::S_OK;
}

// An absent value counts as removed, so unregistering twice succeeds.
bool RemoveValue(Hive hive, const std::u16string& path, const std::u16string& name)
{
    return !platform::RegQueryValue(hive, path, name) || platform::RegDeleteValue(hive, path, name);
}

// An absent key counts as removed, and a force-removed key goes whole without being examined.
// Otherwise its children go first, last first, and a plain key left without sub-keys is deleted.
com::HRESULT UnregisterKey(Hive hive, const std::u16string& parent, const ScriptKey& key)
{
    const std::u16string path = Join(parent, key.name);
    if (!platform::RegKeyExists(hive, path))
        return com::S_OK;
    if (key.removal == ScriptKey::Removal::ForceRemoved)
        return platform::RegDeleteKey(hive, path) ? com::S_OK : com::E_ACCESSDENIED;
    for (auto child = key.keys.rbegin(); child != key.keys.rend(); ++child) {
        const com::HRESULT result = UnregisterKey(hive, path, *child);
        if (com::Failed(result))
            return result;
    }
    // A failed listing keeps the key; only a listing known to be empty allows the delete.
    const auto rest = platform::RegEnumKeys(hive, path);
    if (key.removal == ScriptKey::Removal::Removed && rest && rest->empty())
        return platform::RegDeleteKey(hive, path) ? com::S_OK : com::E_ACCESSDENIED;
    // A kept key (never removed, or holding keys of others) loses only what the script put into it.
    if (key.removal == ScriptKey::Removal::Removed && key.defaultValue && !RemoveValue(hive, path, u""))
        return com::E_ACCESSDENIED;
    // Named values go from kept keys of any kind, but the default value only from a plain key, so
    // a never-removed key keeps its default.
    for (const auto& value : key.values) {
        if (!RemoveValue(hive, path, value.name))
            return com::E_ACCESSDENIED;
    }
    return com::S_OK;
}

} // namespace

std::optional<RegistrarScript> RegistrarScript::Parse(std::u16string_view text, const Replacements& replacements)
{
    auto tokens = Tokenize(text, replacements);
    if (!tokens)
        return std::nullopt;
    auto roots = Parser(std::move(*tokens)).Script();
    if (!roots)
        return std::nullopt;
    RegistrarScript script;
    script.roots_ = std::move(*roots);
    return script;
}

// The first failure stops the walk; whatever was written before it stays.
com::HRESULT RegistrarScript::Register() const
{
    for (const auto& root : roots_) {
        for (const auto& key : root.keys) {
            const com::HRESULT result = RegisterKey(root.hive, u"", key);
            if (com::Failed(result))
                return result;
        }
    }
    return com::S_OK;
}

// Roots go in script order and their top-level keys last first; the first failure stops the walk.
com::HRESULT RegistrarScript::Unregister() const
{
    for (const auto& root : roots_) {
        for (auto key = root.keys.rbegin(); key != root.keys.rend(); ++key) {
            const com::HRESULT result = UnregisterKey(root.hive, u"", *key);
            if (com::Failed(result))
                return result;
        }
    }
    return com::S_OK;
}

} // namespace quickpick
