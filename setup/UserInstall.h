#pragma once
// The per-user step of an installation: the data folder (owner only; an existing one others control is refused),
// the installation folder recorded in the settings file ("SetupPath") and, where this user may write the
// machine-wide registry, as "InstallDir"; then the browser button (setup/BrowserButton.h). Run by
// orvanta-install, and by the tray agent at its start for a user who has not had it yet.
#include <string>
#include <vector>

namespace UserInstall {

struct Outcome {
    bool ok = false;                   // the data folder and "SetupPath" are in place
    bool installDir = false;           // "InstallDir" recorded
    bool browserButton = false;        // the button registered and its host manifests written (or no button here)
    std::vector<std::string> problems; // one line each, what went wrong (for a terminal)
    std::vector<std::string> notes;    // one line each, what was left out without harm
};

// `installFolder`: the folder the suite's programs are in, as it should be recorded.
Outcome Run(const std::u16string& installFolder);

// Whether this user has had the step: the settings file names an installation folder.
bool IsDone();

} // namespace UserInstall
