/*
 * Installs and removes the per-user browser pieces. A folder counts as having the button only when
 * the library, host and registration program are all files there. Installing runs the registration
 * program on the library, then builds one JSON manifest for each path from HostManifestFiles and
 * writes it after making its parent folders and checking their ownership. Each failing step is
 * reported to stderr and turns the result false without stopping the remaining manifests.
 */
#include "setup/BrowserButton.h"

#include <iostream>

#include "browserhost/BrowserIds.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/PrivateFile.h"
#include "platform/Process.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

namespace setup {

namespace {

const std::u16string kLibrary = u"libQuickpick.so";
const std::u16string kHost = u"quickpick-host";
const std::u16string kRegsvr = u"quickpick-regsvr";

std::u16string ManifestName()
{
    return platform::FromNative(std::string(browserhost::kHostName)) + u".json";
}

// A JSON string literal of UTF-8 text.
std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            static const char digits[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += digits[byte >> 4];
            quoted += digits[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool IsFirefoxManifest(const std::u16string& file)
{
    // The match is case-sensitive, so the paths under NativeMessagingHosts do not match and get
    // allowed_origins instead.
    return file.find(u"/native-messaging-hosts/") != std::u16string::npos;
}

bool RunRegsvr(const std::u16string& folder, std::vector<std::u16string> args)
{
    int code = -1;
    const std::u16string regsvr = platform::JoinPath(folder, kRegsvr);
    // Failing to start and a nonzero exit code both count as failure and are reported with the
    // program's path.
    if (!platform::StartProcess(regsvr, args, true, code) || code != 0) {
        std::cerr << "orvanta-install: " << platform::ToNative(regsvr) << " failed (exit code " << code << ")\n";
        return false;
    }
    return true;
}

bool HasButton(const std::u16string& folder)
{
    // All three must be regular files; a missing entry or a folder of that name means no button.
    for (const auto& name : {kLibrary, kHost, kRegsvr}) {
        if (platform::KindOf(platform::JoinPath(folder, name)) != platform::PathKind::File)
            return false;
    }
    return true;
}

// The folder that holds `file`, made with its missing parents (0755 at most).
bool MakeParentFolders(const std::u16string& file)
{
    // The search starts at index 1 to skip the root slash, so for /h/u/.c/x/N/f.json it makes /h,
    // /h/u, /h/u/.c, /h/u/.c/x and /h/u/.c/x/N, never f.json itself. The loop stops at the first
    // failure, so CreateFolder must report success for a folder that already exists.
    for (auto slash = file.find(u'/', 1); slash != std::u16string::npos; slash = file.find(u'/', slash + 1)) {
        if (!platform::CreateFolder(file.substr(0, slash)))
            return false;
    }
    return true;
}

} // namespace

std::vector<std::u16string> HostManifestFiles()
{
    const auto home = platform::ProfileFolder();
    const auto config = platform::UserConfigFolder();
    // Both folders are required even though each entry uses only one; an empty list makes
    // InstallBrowserButton fail.
    if (!home || !config)
        return {};
    const std::u16string name = ManifestName();
    return {platform::JoinPath(*config, u"chromium/NativeMessagingHosts/" + name),
            platform::JoinPath(*config, u"google-chrome/NativeMessagingHosts/" + name),
            platform::JoinPath(*home, u".mozilla/native-messaging-hosts/" + name),
            platform::JoinPath(*config, u"mozilla/native-messaging-hosts/" + name)};
}

std::string HostManifest(const std::u16string& file, const std::u16string& hostPath)
{
    const std::string allowed =
        IsFirefoxManifest(file)
            ? "  \"allowed_extensions\": [" + JsonString(std::string(browserhost::kFirefoxExtensionId)) + "]\n"
            : "  \"allowed_origins\": [" +
                  JsonString("chrome-extension://" + std::string(browserhost::kChromiumExtensionId) + "/") + "]\n";
    return "{\n"
           "  \"name\": " +
           JsonString(std::string(browserhost::kHostName)) +
           ",\n"
           "  \"description\": \"Orvanta toolbar button\",\n"
           "  \"path\": " +
           JsonString(platform::ToNative(hostPath)) +
           ",\n"
           "  \"type\": \"stdio\",\n" +
           allowed + "}\n";
}

bool InstallBrowserButton(const std::u16string& installFolder)
{
    if (!HasButton(installFolder)) {
        std::cerr << "orvanta-install: note: no browser button in this folder; browsers left alone\n";
        return true;
    }
    // A failed registration does not stop the manifests from being written; it only makes the
    // result false.
    bool done = RunRegsvr(installFolder, {platform::JoinPath(installFolder, kLibrary)});
    const std::u16string host = platform::JoinPath(installFolder, kHost);
    const auto files = HostManifestFiles();
    if (files.empty()) {
        std::cerr << "orvanta-install: no home folder for the browser manifests\n";
        return false;
    }
    for (const auto& file : files) {
        if (!MakeParentFolders(file)) {
            std::cerr << "orvanta-install: cannot write " << platform::ToNative(file) << '\n';
            done = false;
            continue;
        }
        // Whoever may change a manifest chooses the program the browser runs as this user.
        const std::u16string folder = file.substr(0, file.rfind(u'/'));
        if (const std::u16string reason = platform::UnsafeOwnershipReason(folder); !reason.empty()) {
            std::cerr << "orvanta-install: not writing " << platform::ToNative(file) << ": its folder "
                      << platform::ToNative(reason) << " (make it writable by you alone)\n";
            done = false;
            continue;
        }
        if (!platform::WriteFileNoFollow(file, HostManifest(file, host))) {
            std::cerr << "orvanta-install: cannot write " << platform::ToNative(file) << '\n';
            done = false;
        }
    }
    return done;
}

bool UninstallBrowserButton(const std::u16string& installFolder)
{
    bool done = true;
    // Manifests are removed whether or not the folder still holds the button.
    for (const auto& file : HostManifestFiles()) {
        if (!platform::RemovePath(file)) {
            std::cerr << "orvanta-install: cannot remove " << platform::ToNative(file) << '\n';
            done = false;
        }
    }
    if (HasButton(installFolder))
        done = RunRegsvr(installFolder, {u"-u", platform::JoinPath(installFolder, kLibrary)}) && done;
    return done;
}

} // namespace setup
