#pragma once
// The application object: one per program, runs InitInstance inside the Qt application and the top-level
// guard (a database error shows its text and ends with code 2).
#include <string>

namespace ui {

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The program's main: sets up Qt, the message box service and the command line, runs InitInstance.
    int Run(int argc, char** argv);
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
