#pragma once
// The browser part of the per-user installation: the toolbar button library registered for this user (through
// quickpick-regsvr, as any registration) and the manifests by which Chromium, Chrome and Firefox find the
// native messaging host quickpick-host of the installation folder and let only our two extensions reach it.
//
//   Chromium  $XDG_CONFIG_HOME/chromium/NativeMessagingHosts/org.orvanta.quickpick.json        (allowed_origins)
//   Chrome    $XDG_CONFIG_HOME/google-chrome/NativeMessagingHosts/org.orvanta.quickpick.json   (allowed_origins)
//   Firefox   ~/.mozilla/native-messaging-hosts/org.orvanta.quickpick.json                    (allowed_extensions)
//             $XDG_CONFIG_HOME/mozilla/native-messaging-hosts/org.orvanta.quickpick.json      (the same)
// Firefox reads the second folder instead of the first when it keeps its profiles under $XDG_CONFIG_HOME
// (new installations of recent versions); which one it uses is its own choice, so both are written.
#include <string>
#include <vector>

namespace setup {

// Where each browser's manifest goes for this user (Chromium, Chrome, Firefox twice); empty when HOME is unknown.
std::vector<std::u16string> HostManifestFiles();

// The manifest text for the browser whose manifest file is `file`, for the host program at `hostPath`.
std::string HostManifest(const std::u16string& file, const std::u16string& hostPath);

// Registers the library of `installFolder` and writes the manifests. Messages go to stderr; false when a step
// failed. An installation folder without the button (no library or no host) is left out with a note.
bool InstallBrowserButton(const std::u16string& installFolder);

// Unregisters the library and removes the manifests; false when a step failed.
bool UninstallBrowserButton(const std::u16string& installFolder);

} // namespace setup
