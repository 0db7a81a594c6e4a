#pragma once
// What the options tool's tests share: a temporary home with a vault, the message and file chooser seams, a
// session block held by another process (the agent's part), and backup rows as the export writes them.
#include <QApplication>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "core/DelimitedSheet.h"
#include "core/FieldList.h"
#include "core/MasterKeyStore.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "platform/Folders.h"
#include "platform/Text.h"
#include "tests/helpers/DialogDriver.h"
#include "tests/helpers/FileChooserStub.h"
#include "tests/helpers/TempHome.h"
#include "tests/helpers/WaitFor.h"

extern char** environ;

namespace options_test {

// The agent's hold on the session block, in a process of its own.
class BlockHolder {
public:
    explicit BlockHolder(const std::string& folder)
    {
        const std::string ready = folder + "/holder-ready";
        std::filesystem::remove(ready);
        char* argv[] = {const_cast<char*>(BLOCK_HOLDER), const_cast<char*>("hold"), const_cast<char*>(ready.c_str()),
                        nullptr};
        if (posix_spawn(&pid_, BLOCK_HOLDER, nullptr, nullptr, argv, environ) != 0)
            pid_ = -1;
        EXPECT_TRUE(testing_support::WaitFor([&] { return std::filesystem::exists(ready); }));
    }
    ~BlockHolder()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BlockHolder(const BlockHolder&) = delete;
    BlockHolder& operator=(const BlockHolder&) = delete;

private:
    pid_t pid_ = -1;
};

inline std::u16string PlainValue(const FieldList& list)
{
    const auto value = SiteTable::PlainValueOf(list);
    EXPECT_TRUE(value);
    return value.value_or(u"");
}

inline FieldList Login(const std::u16string& user, const std::u16string& password)
{
    return {u"text", u"user", user, u"password", u"pass", password};
}

inline std::string Utf16(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

inline const std::u16string kHeaderRow = u"\"SSONAME\",\"URL\",\"AUTO\",\"VALUE\"\r\n";

inline std::u16string Row(const std::u16string& name, const std::u16string& url, const FieldList& list)
{
    return DelimitedSheet::JoinRow({name, url, u"1", PlainValue(list)}, u",") + u"\r\n";
}

// The folder of the shortcut mirror: Orvanta in the Favorites folder.
inline std::string ShortcutFolder()
{
    return platform::ToNative(*platform::FavoritesFolder()) + "/Orvanta";
}

// Every entry of the vault as the export reads it: name, url, automatic-submit text, decrypted value.
inline std::vector<std::array<std::u16string, 4>> Entries()
{
    SiteTable table;
    table.Open();
    table.Load(platform::FavoritesFolder().value_or(u"") + platform::kPathSeparator);
    std::vector<std::array<std::u16string, 4>> entries;
    std::array<std::u16string, 4> entry;
    for (int i = 0; table.GetExportEntry(i, entry[0], entry[1], entry[2], entry[3]); ++i)
        entries.push_back(entry);
    table.Close();
    return entries;
}

// Lets posted work (a page shown after a tree click) run.
inline bool Await(const std::function<bool()>& condition)
{
    return testing_support::WaitFor(condition, testing_support::kWaitLimit,
                                    [] { QApplication::processEvents(QEventLoop::AllEvents, 10); });
}

} // namespace options_test
