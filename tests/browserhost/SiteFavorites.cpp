// The vault's site table as a tool for tests across processes: writes the shortcut files of the Favorites
// folder the way the editor does, through a logged-on session (a session of its own with a test key when
// nobody is logged on and no tray agent holds the session block).
//   site_favorites add NAME URL [NAME URL ...]   inserts the sites and loads the table (writing the shortcuts)
//   site_favorites add-login NAME URL AUTOSEND TYPE FIELD VALUE [TYPE FIELD VALUE ...]
//                                                inserts one site with these field triples
//   site_favorites clear                         deletes every site (and so every shortcut)
//   site_favorites setkey KEY                    sets the master key and logs on with it (a tray agent, or a
//                                                stand-in, holds the session block)
//   site_favorites logoff                        clears the session key, as the tray menu's Log off does
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Favorite.h"
#include "core/FieldList.h"
#include "core/MasterKeyStore.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace {

const std::uint8_t kSessionKey[16] = {0x51, 0x22, 0x93, 0x44, 0x15, 0x66, 0x97, 0x28,
                                      0x19, 0xaa, 0x3b, 0xcc, 0x5d, 0xee, 0x7f, 0x01};

const FieldList kLogin = {u"text", u"user", u"alice", u"password", u"pass", u"secret"};

int SetKey(const char* key)
{
    try {
        MasterKeyStore store;
        store.Open();
        const std::u16string text = platform::FromNative(key);
        if (!store.CreateMasterKey(text) || !store.Unlock(text))
            return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "site_favorites: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc >= 2 ? argv[1] : "";
    const bool add = command == "add" && argc >= 4 && argc % 2 == 0;
    const bool addLogin = command == "add-login" && argc >= 8 && (argc - 5) % 3 == 0;
    const bool clear = command == "clear" && argc == 2;
    if (command == "setkey" && argc == 3)
        return SetKey(argv[2]);
    if (command == "logoff" && argc == 2)
        return SessionKeyMapping::Clear() ? 0 : 1;
    if (!add && !addLogin && !clear) {
        std::fprintf(stderr, "usage: site_favorites add NAME URL [NAME URL ...] | add-login NAME URL AUTOSEND TYPE "
                             "FIELD VALUE [...] | clear | setkey KEY | logoff\n");
        return 2;
    }
    // A running session is used as it is; without one, this tool holds the block itself while it runs.
    SessionKeyMapping::Handle block;
    if (!SessionKeyMapping::IsLoggedOn()) {
        block = SessionKeyMapping::Create();
        if (!block || !SessionKeyMapping::Publish(kSessionKey))
            return 2;
    }
    const auto favorites = platform::FavoritesFolder();
    if (!favorites)
        return 2;
    try {
        SiteTable table;
        table.Open();
        table.Load(*favorites + platform::kPathSeparator);
        if (clear)
            return table.DeleteAll() ? 0 : 1;
        if (addLogin) {
            FieldList list;
            for (int i = 5; i < argc; ++i)
                list.push_back(platform::FromNative(argv[i]));
            if (!table.InsertEntry(platform::FromNative(argv[2]), platform::FromNative(argv[3]),
                                   platform::FromNative(argv[4]), list))
                return 1;
        }
        for (int i = 2; add && i + 1 < argc; i += 2) {
            if (!table.InsertEntry(platform::FromNative(argv[i]), platform::FromNative(argv[i + 1]), u"1", kLogin))
                return 1;
        }
        table.Load(*favorites + platform::kPathSeparator); // the new rows' shortcuts
    } catch (const std::exception& error) {
        std::fprintf(stderr, "site_favorites: %s\n", error.what());
        return 1;
    }
    return 0;
}
