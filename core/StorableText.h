#pragma once
// Whether a site's name, address or user name can be stored in a form the backup file carries and a terminal
// shows as typed: no control character (C0, DEL, C1) and no quote-comma-quote, which the backup file would read
// as a field boundary.
#include <string_view>

bool IsStorableText(std::u16string_view text);

// A name a new site can take: storable, and not empty or blank (it is also the shortcut file's name).
bool IsSiteName(std::u16string_view name);
