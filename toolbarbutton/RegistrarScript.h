#pragma once
// A registration script: the keys and values a library adds under the registry's roots, in the registrar's
// text form, applied key by key to the platform registry.
//
//   HKCR                                      root: HKCR / HKEY_CLASSES_ROOT, HKCU / HKEY_CURRENT_USER
//   {
//       NoRemove AppID                        created when missing, never removed
//       {
//           '%APPID%' = s 'Quickpick'         a key with its default value (s: text, e: expandable, d: number)
//           ForceRemove Name { val X = s 'v' }  rewritten from scratch, removed whole; "val" names a value
//       }
//   }
//
// Braces stand apart from the words around them. Names and texts are bare words or quoted in '...' ('' stands for one
// quote). "%NAME%" inside a name or a text is replaced after the text has been split into words, so a replacement can
// never change the script's shape; "%%" is one "%", and an unknown %NAME% makes the script invalid.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/com/HResult.h"

namespace quickpick {

struct ScriptValue {
    std::u16string name;
    platform::RegValue value;
};

struct ScriptKey {
    enum class Removal { Removed, NeverRemoved, ForceRemoved };
    std::u16string name;
    Removal removal = Removal::Removed;
    std::optional<platform::RegValue> defaultValue;
    std::vector<ScriptValue> values;
    std::vector<ScriptKey> keys;
};

struct ScriptRoot {
    platform::Hive hive = platform::Hive::ClassesRoot;
    std::vector<ScriptKey> keys;
};

class RegistrarScript {
public:
    using Replacements = std::map<std::u16string, std::u16string>;

    // nullopt when the text is not a valid script.
    static std::optional<RegistrarScript> Parse(std::u16string_view text, const Replacements& replacements);

    // Writes every key depth-first in script order (a force-removed key is deleted with its sub-keys before it
    // is written). Stops at the first key or value that cannot be written (E_ACCESSDENIED), keeping the rest.
    com::HRESULT Register() const;
    // Removes, deepest first, every key that is not never-removed; a plain key that still holds sub-keys of
    // others only loses the values the script wrote. The values the script wrote into never-removed keys go too.
    com::HRESULT Unregister() const;

    const std::vector<ScriptRoot>& Roots() const { return roots_; }

private:
    std::vector<ScriptRoot> roots_;
};

} // namespace quickpick
