#pragma once
// One row of the site table, in column order.
#include <string>

struct SiteEntry {
    std::u16string name;     // SSO_NAME: the key, and the file name of the entry's shortcut
    std::u16string url;      // SSO_URL: the site's login page
    std::u16string autoSend; // SSO_AUTOSEND: passed through unchanged
    std::u16string value;    // SSO_VALUE: Base64 of the field list encrypted under the session key
};
