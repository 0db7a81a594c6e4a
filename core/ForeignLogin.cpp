/*
 * Helpers the readers share. The reading wipes the user names and passwords it still holds when it
 * is destroyed. Each place either becomes a login or is recorded as a skip. The rest derives a
 * host from an address, converts file text, and names formats and places for messages.
 */
#include "core/ForeignLogin.h"

#include "platform/Secure.h"
#include "platform/Text.h"

ForeignReading::~ForeignReading()
{
    // Only the kept logins hold text; the skips hold a place and a reason.
    for (auto& login : logins) {
        SecureWipe(login.userName);
        SecureWipe(login.password);
    }
}

void AddLoginOrSkip(ForeignReading& reading, ForeignLogin&& login)
{
    if (login.url.empty() || login.password.empty()) {
        // A missing address is reported first: a login with neither address nor password counts as
        // NoAddress.
        reading.skipped.push_back({login.place, login.url.empty() ? SkipReason::NoAddress : SkipReason::NoPassword});
        SecureWipe(login.userName);
        SecureWipe(login.password);
        return;
    }
    reading.logins.push_back(std::move(login));
}

std::u16string HostOf(std::u16string_view url)
{
    std::u16string_view rest = url;
    const auto scheme = rest.find(u"://");
    if (scheme != std::u16string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find_first_of(u"/?#"));
    const auto at = rest.rfind(u'@');
    if (at != std::u16string_view::npos)
        rest.remove_prefix(at + 1);
    if (!rest.empty() && rest.front() == u'[') { // an IPv6 literal keeps its brackets
        const auto close = rest.find(u']');
        return std::u16string(rest.substr(0, close == std::u16string_view::npos ? rest.size() : close + 1));
    }
    // A port is cut off at the first ':'; "host:8080" gives "host".
    return std::u16string(rest.substr(0, rest.find(u':')));
}

std::u16string FromFileText(std::string_view bytes)
{
    return platform::FromAnsi(bytes);
}

std::u16string FormatName(ForeignFormat format)
{
    switch (format) {
    case ForeignFormat::ChromiumCsv:
        return u"Chromium CSV";
    case ForeignFormat::FirefoxCsv:
        return u"Firefox CSV";
    case ForeignFormat::BitwardenCsv:
        return u"Bitwarden CSV";
    case ForeignFormat::BitwardenJson:
        return u"Bitwarden JSON";
    case ForeignFormat::KeePassCsv:
        return u"KeePassXC CSV";
    case ForeignFormat::KeePassXml:
        return u"KeePass XML";
    case ForeignFormat::None:
        break;
    }
    return u"unknown";
}

std::u16string PlaceWord(ForeignFormat format)
{
    switch (format) {
    case ForeignFormat::BitwardenJson:
        return u"item";
    case ForeignFormat::KeePassXml:
        return u"entry";
    default:
        return u"row";
    }
}
