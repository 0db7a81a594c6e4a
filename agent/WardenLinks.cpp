/*
 * Builds the agent's help and support addresses from per-user registry text values. When a value
 * is missing or empty, the support mail falls back to a default, and the homepage falls back to a
 * file address of the user guide found near the program folder.
 */
#include "agent/WardenLinks.h"

#include <optional>

#include <QString>
#include <QUrl>

#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/Registry.h"

namespace WardenLinks {

namespace {

std::optional<std::u16string> ReadText(const std::u16string& valueName)
{
    const auto value = platform::RegQueryValue(platform::Hive::CurrentUser, kKey, valueName);
    return value ? value->Text() : std::nullopt;
}

std::u16string ReadOr(const std::u16string& valueName, const char16_t* fallback)
{
    const auto text = ReadText(valueName);
    return text && !text->empty() ? *text : std::u16string(fallback);
}

} // namespace

std::u16string UserGuideAddress(const std::u16string& programFolder)
{
    std::optional<std::u16string> found;
    // For /usr/lib/orvanta, /../.. gives /usr and the guide /usr/share/doc/orvanta/index.html; for
    // /b/bin, /.. gives /b; a folder that does not canonicalise is skipped.
    for (const char16_t* up : {u"/../..", u"/.."}) { // installed first: a build is never inside a prefix's lib
        const auto prefix = platform::CanonicalFolder(programFolder + up);
        if (!prefix)
            continue;
        const std::u16string guide = *prefix + u"/" + kUserGuide;
        if (!found)
            found = guide; // the installation's place, even without the file
        if (platform::KindOf(guide) == platform::PathKind::File) {
            found = guide;
            break;
        }
    }
    // Only when neither prefix canonicalised: the uncanonicalised installation path is used.
    if (!found)
        found = programFolder + u"/../../" + kUserGuide;
    const QUrl address = QUrl::fromLocalFile(QString::fromStdU16String(*found));
    return address.toString(QUrl::FullyEncoded).toStdU16String();
}

std::u16string Homepage()
{
    const auto text = ReadText(u"Homepage");
    // The guide is searched for only when the setting is missing or empty.
    return text && !text->empty() ? *text : UserGuideAddress(platform::ProgramFolder());
}

std::u16string SupportMail()
{
    return ReadOr(u"SupportMail", kDefaultSupportMail);
}

std::u16string SupportMailAddress()
{
    return u"mailto:" + SupportMail();
}

} // namespace WardenLinks
