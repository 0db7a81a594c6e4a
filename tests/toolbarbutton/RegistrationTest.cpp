// Registration into the real registry files: exactly the keys of scripts 101 and 103 and the type library,
// one copy however often, and what unregistration leaves.
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include <filesystem>

#include "platform/Registry.h"
#include "platform/Text.h"
#include "tests/helpers/TempHome.h"
#include "toolbarbutton/QuickpickIds.h"
#include "toolbarbutton/Registration.h"

namespace {

using platform::Hive;
using testing_support::ReadFile;

// The space and the apostrophe in the path test the scripts' quoting: the path has to come through
// verbatim in every value that holds it.
const std::u16string kLibrary = u"/opt/orvanta it's/libQuickpick.so";

// The expected class hive, in the text format the registry file is saved in: one section per key,
// each ended by a blank line.
const char* const kClassesAfterRegister = R"(Windows Registry Editor Version 5.00

[HKEY_CLASSES_ROOT\AppID]

[HKEY_CLASSES_ROOT\AppID\Quickpick.DLL]
"AppID"="{D118E42A-7437-40D6-B7C2-291C9CACFDBA}"

[HKEY_CLASSES_ROOT\AppID\{D118E42A-7437-40D6-B7C2-291C9CACFDBA}]
@="Quickpick"

[HKEY_CLASSES_ROOT\CLSID]

[HKEY_CLASSES_ROOT\CLSID\{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}]
@="ORVAIEButton Class"
"AppID"="{D118E42A-7437-40D6-B7C2-291C9CACFDBA}"

[HKEY_CLASSES_ROOT\CLSID\{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}\InprocServer32]
@="/opt/orvanta it's/libQuickpick.so"
"ThreadingModel"="Apartment"

[HKEY_CLASSES_ROOT\CLSID\{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}\ProgID]
@="Quickpick.ORVAIEButton.1"

[HKEY_CLASSES_ROOT\CLSID\{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}\Programmable]

[HKEY_CLASSES_ROOT\CLSID\{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}\TypeLib]
@="{EEE3623B-4CA0-49B8-B704-3DB4C6BAE962}"

[HKEY_CLASSES_ROOT\CLSID\{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}\VersionIndependentProgID]
@="Quickpick.ORVAIEButton"

[HKEY_CLASSES_ROOT\Interface]

[HKEY_CLASSES_ROOT\Interface\{F2A1DB42-49E3-46D0-809A-EBE0D5B81320}]
@="IORVAIEButton"

[HKEY_CLASSES_ROOT\Interface\{F2A1DB42-49E3-46D0-809A-EBE0D5B81320}\ProxyStubClsid]
@="{00020424-0000-0000-C000-000000000046}"

[HKEY_CLASSES_ROOT\Interface\{F2A1DB42-49E3-46D0-809A-EBE0D5B81320}\ProxyStubClsid32]
@="{00020424-0000-0000-C000-000000000046}"

[HKEY_CLASSES_ROOT\Interface\{F2A1DB42-49E3-46D0-809A-EBE0D5B81320}\TypeLib]
@="{EEE3623B-4CA0-49B8-B704-3DB4C6BAE962}"
"Version"="1.0"

[HKEY_CLASSES_ROOT\Quickpick.ORVAIEButton]
@="ORVAIEButton Class"

[HKEY_CLASSES_ROOT\Quickpick.ORVAIEButton\CLSID]
@="{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}"

[HKEY_CLASSES_ROOT\Quickpick.ORVAIEButton\CurVer]
@="Quickpick.ORVAIEButton.1"

[HKEY_CLASSES_ROOT\Quickpick.ORVAIEButton.1]
@="ORVAIEButton Class"

[HKEY_CLASSES_ROOT\Quickpick.ORVAIEButton.1\CLSID]
@="{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}"

[HKEY_CLASSES_ROOT\TypeLib]

[HKEY_CLASSES_ROOT\TypeLib\{EEE3623B-4CA0-49B8-B704-3DB4C6BAE962}]

[HKEY_CLASSES_ROOT\TypeLib\{EEE3623B-4CA0-49B8-B704-3DB4C6BAE962}\1.0]
@="Quickpick 1.0 Type Library"

[HKEY_CLASSES_ROOT\TypeLib\{EEE3623B-4CA0-49B8-B704-3DB4C6BAE962}\1.0\409]

[HKEY_CLASSES_ROOT\TypeLib\{EEE3623B-4CA0-49B8-B704-3DB4C6BAE962}\1.0\409\linux64]
@="/opt/orvanta it's/libQuickpick.so"

[HKEY_CLASSES_ROOT\TypeLib\{EEE3623B-4CA0-49B8-B704-3DB4C6BAE962}\1.0\FLAGS]
@="0"

[HKEY_CLASSES_ROOT\TypeLib\{EEE3623B-4CA0-49B8-B704-3DB4C6BAE962}\1.0\HELPDIR]
@="/opt/orvanta it's"

)";

// The expected user hive: only the extension key carries values, and its parents are bare.
const char* const kUserAfterRegister = R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software]

[HKEY_CURRENT_USER\Software\Microsoft]

[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer]

[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\Extensions]

[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\Extensions\{7F5CA30A-A338-4f89-9F09-0BEB562D085C}]
"ButtonText"="Orvanta"
"Icon"="/opt/orvanta it's/libQuickpick.so,201"
"HotIcon"="/opt/orvanta it's/libQuickpick.so,202"
"CLSID"="{1FBA04EE-3024-11d2-8F1F-0000F87ABD16}"
"ClsidExtension"="{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}"
"Default Visible"="yes"

)";

// Interface and TypeLib stay as the system's own keys do.
const char* const kClassesAfterUnregister = R"(Windows Registry Editor Version 5.00

[HKEY_CLASSES_ROOT\AppID]

[HKEY_CLASSES_ROOT\CLSID]

[HKEY_CLASSES_ROOT\Interface]

[HKEY_CLASSES_ROOT\TypeLib]

)";

// After unregistering, the empty parent keys down to the extension folder remain, and only the
// extension key itself is gone.
const char* const kUserAfterUnregister = R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software]

[HKEY_CURRENT_USER\Software\Microsoft]

[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer]

[HKEY_CURRENT_USER\Software\Microsoft\Internet Explorer\Extensions]

)";

// A hive's keys with their values, in key order: the file keeps keys in the order they were written, and a
// script's order of writing is not what these tests are about.
std::vector<std::string> Sections(const std::string& text)
{
    // The text is split after each "\n\n", and each piece keeps its trailing blank line. For
    // example, "H\n\nA\n\nB\n" gives "H\n\n", "A\n\n" and "B\n". An empty text gives no sections.
    std::vector<std::string> sections;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\n\n", start);
        // The last piece, with no blank line after it, runs to the end of the text.
        end = end == std::string::npos ? text.size() : end + 2;
        sections.push_back(text.substr(start, end - start));
        start = end;
    }
    // Both sides of every comparison go through this sort, so the header line and the order in
    // which keys were written do not matter.
    std::sort(sections.begin(), sections.end());
    return sections;
}

std::vector<std::string> HiveText(Hive hive)
{
    // The hive is read from the file that backs it under the temporary home, so the test compares
    // what was actually saved to disk.
    return Sections(ReadFile(platform::ToNative(platform::RegistryFile(hive))));
}

TEST(RegistrationTest, RegisterWritesExactlyTheScriptsAndTheTypeLibraryOnce)
{
    testing_support::TempHome home;
    ASSERT_EQ(quickpick::RegisterServer(kLibrary), com::S_OK);
    EXPECT_EQ(HiveText(Hive::ClassesRoot), Sections(kClassesAfterRegister));
    EXPECT_EQ(HiveText(Hive::CurrentUser), Sections(kUserAfterRegister));

    // A leftover value under the force-removed keys goes with the rewrite.
    ASSERT_TRUE(platform::RegSetValue(Hive::CurrentUser, std::u16string(quickpick::kExtensionKey), u"Stale",
                                      platform::RegValue::String(u"x")));
    ASSERT_EQ(quickpick::RegisterServer(kLibrary), com::S_OK);
    // The second registration gives the same hive text, so no key or value is written twice.
    EXPECT_EQ(HiveText(Hive::ClassesRoot), Sections(kClassesAfterRegister));
    EXPECT_EQ(HiveText(Hive::CurrentUser), Sections(kUserAfterRegister));
}

TEST(RegistrationTest, UnregisterLeavesOnlyTheSharedKeys)
{
    testing_support::TempHome home;
    ASSERT_EQ(quickpick::RegisterServer(kLibrary), com::S_OK);
    // Another program's key below CLSID stays.
    ASSERT_TRUE(platform::RegSetValue(Hive::ClassesRoot, u"CLSID\\{00000000-1111-2222-3333-444444444444}", u"",
                                      platform::RegValue::String(u"Other")));
    ASSERT_EQ(quickpick::UnregisterServer(kLibrary), com::S_OK);
    EXPECT_TRUE(platform::RegKeyExists(Hive::ClassesRoot, u"CLSID\\{00000000-1111-2222-3333-444444444444}"));
    // The foreign key is deleted by hand so that the rest of the hive can be compared with the
    // bare expected layout.
    ASSERT_TRUE(platform::RegDeleteKey(Hive::ClassesRoot, u"CLSID\\{00000000-1111-2222-3333-444444444444}"));
    EXPECT_EQ(HiveText(Hive::ClassesRoot), Sections(kClassesAfterUnregister));
    EXPECT_EQ(HiveText(Hive::CurrentUser), Sections(kUserAfterUnregister));
    // Unregistering what is not registered is no failure.
    EXPECT_EQ(quickpick::UnregisterServer(kLibrary), com::S_OK);
}

TEST(RegistrationTest, TheButtonIsRegisteredForTheRegisteringUserOnly)
{
    testing_support::TempHome first;
    ASSERT_EQ(quickpick::RegisterServer(kLibrary), com::S_OK);
    {
        // A second temporary home in a nested scope stands for another user, who must not see the
        // button.
        testing_support::TempHome second;
        EXPECT_FALSE(platform::RegKeyExists(Hive::CurrentUser, std::u16string(quickpick::kExtensionKey)));
    }
    // Once the second home is gone, the first user's extension key must be visible again.
    EXPECT_TRUE(platform::RegKeyExists(Hive::CurrentUser, std::u16string(quickpick::kExtensionKey)));
}

TEST(RegistrationTest, AnUnwritableRegistryFailsAndKeepsWhatWasWritten)
{
    testing_support::TempHome home;
    // A folder where the user registry's lock file belongs makes that file unwritable, even for root.
    std::filesystem::create_directories(platform::ToNative(platform::RegistryFile(Hive::CurrentUser)) + ".lock");
    // The user hive's failure is reported as access denied.
    EXPECT_EQ(quickpick::RegisterServer(kLibrary), com::E_ACCESSDENIED);
    // The class-hive keys written before the failure remain; registering does not roll them back.
    EXPECT_TRUE(platform::RegKeyExists(Hive::ClassesRoot, u"AppID\\Quickpick.DLL"));
    const auto server = platform::RegQueryValue(Hive::ClassesRoot,
                                                u"CLSID\\{27FADC8D-3FB1-435F-99C9-3F1B5769BE40}\\InprocServer32", u"");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->data, platform::RegValue::String(kLibrary).data);
    // The type library keys are missing, so on this failure path the type library is never
    // registered.
    EXPECT_FALSE(platform::RegKeyExists(Hive::ClassesRoot, u"TypeLib\\{EEE3623B-4CA0-49B8-B704-3DB4C6BAE962}"));
}

TEST(RegistrationTest, ScriptsAreParsedBeforeReplacing)
{
    // A path that reads as script syntax stays one value.
    const std::u16string path = u"/x' } HKCU { ForceRemove Software { '";
    const auto script = quickpick::RegistryScript(103, path);
    ASSERT_TRUE(script);
    // The two roots are the ones the script itself declares; the path brings in no new root.
    ASSERT_EQ(script->Roots().size(), 2u);
    // The key that holds the server path is reached by its position in the parse tree, so these
    // indices have to change if the script's key layout changes.
    const auto& clsid = script->Roots()[0].keys[2].keys[0];
    EXPECT_EQ(clsid.keys[3].name, u"InprocServer32");
    // The whole path, quotes and braces included, is the default value of InprocServer32.
    EXPECT_EQ(clsid.keys[3].defaultValue->data, platform::RegValue::String(path).data);
    // A replacement name that is not known makes parsing fail instead of leaving the placeholder
    // in.
    EXPECT_FALSE(quickpick::RegistrarScript::Parse(u"HKCR { Key = s '%UNKNOWN%' }", {}));
    // A string with no closing quote is a parse failure.
    EXPECT_FALSE(quickpick::RegistrarScript::Parse(u"HKCR { Key = s 'open", {}));
    // Parse rejects a script whose root is HKLM.
    EXPECT_FALSE(quickpick::RegistrarScript::Parse(u"HKLM { Key }", {}));
}

} // namespace
