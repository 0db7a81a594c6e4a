#pragma once
// The application object: one per program, runs InitInstance inside the Qt application and inside the
// top-level guard the program gives (its own layer knows which errors end it with a message).
#include <functional>
#include <string>

namespace ui {

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Runs a body and returns its exit code, or handles what escapes it (shows it, gives the code to end with).
    using Guard = std::function<int(const std::function<int()>& body)>;

    // The program's main: sets up Qt, the message box service and the command line, runs InitInstance under
    // `guard` (while the message boxes can still be shown); without a guard an error ends the program.
    int Run(int argc, char** argv, const Guard& guard = {});
    virtual bool InitInstance() = 0;

    void SetExitCode(int code) { exitCode_ = code; }
    int ExitCode() const { return exitCode_; }

    // The per-user profile under HKEY_CURRENT_USER\Software\<key>\<program name>.
    void SetRegistryKey(const std::u16string& key);
    int GetProfileInt(const std::u16string& section, const std::u16string& entry, int defaultValue) const;

    // The program file's name without folder or extension ("Warden").
    std::u16string ProgramName() const;

private:
    std::u16string registryKey_;
    int exitCode_ = 0;
};

} // namespace ui
