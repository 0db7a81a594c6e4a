// The vault's site table as a tool for tests across processes: writes the shortcut files of the Favorites
// folder the way the editor does, through a logged-on session.
//   site_favorites add NAME URL [NAME URL ...]   inserts the sites and loads the table (writing the shortcuts)
//   site_favorites clear                         deletes every site (and so every shortcut)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Favorite.h"
#include "core/FieldList.h"
#include "core/SessionKeyMapping.h"
#include "core/SiteTable.h"
#include "platform/Folders.h"
#include "platform/Text.h"

namespace {

const std::uint8_t kSessionKey[16] = {0x51, 0x22, 0x93, 0x44, 0x15, 0x66, 0x97, 0x28,
                                      0x19, 0xaa, 0x3b, 0xcc, 0x5d, 0xee, 0x7f, 0x01};

const FieldList kLogin = {u"text", u"user", u"alice", u"password", u"pass", u"secret"};

} // namespace

int main(int argc, char** argv)
{
    const bool add = argc >= 4 && argc % 2 == 0 && std::strcmp(argv[1], "add") == 0;
    const bool clear = argc == 2 && std::strcmp(argv[1], "clear") == 0;
    if (!add && !clear) {
        std::fprintf(stderr, "usage: site_favorites add NAME URL [NAME URL ...] | clear\n");
        return 2;
    }
    const auto block = SessionKeyMapping::Create();
    const auto favorites = platform::FavoritesFolder();
    if (!block || !SessionKeyMapping::Publish(kSessionKey) || !favorites)
        return 2;
    try {
        SiteTable table;
        table.Open();
        table.Load(*favorites + platform::kPathSeparator);
        if (clear)
            return table.DeleteAll() ? 0 : 1;
        for (int i = 2; i + 1 < argc; i += 2) {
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
