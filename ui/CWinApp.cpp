#include "ui/CWinApp.h"

#include <QApplication>

#include "platform/Folders.h"
#include "platform/Process.h"
#include "platform/ProcessSafety.h"
#include "platform/Registry.h"
#include "ui/MessageBox.h"

namespace ui {

CWinApp::CWinApp() = default;

CWinApp::~CWinApp() = default;

int CWinApp::Run(int argc, char** argv, const Guard& guard)
{
    platform::DisableCoreDumps();
    QApplication application(argc, argv);
    // Recorded after Qt has taken its own options ("-style Fusion", "-platform ...") out of argv: what is left
    // is the program's own command line.
    platform::SetCommandLine(argc, argv);
    // Windows come and go under the dialogs' own loops; the last one closing must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallMessageBox();
    const auto body = [this] {
        InitInstance();
        return ExitCode();
    };
    return guard ? guard(body) : body();
}

void CWinApp::SetRegistryKey(const std::u16string& key)
{
    registryKey_ = key;
}

int CWinApp::GetProfileInt(const std::u16string& section, const std::u16string& entry, int defaultValue) const
{
    if (registryKey_.empty())
        return defaultValue;
    const std::u16string keyPath = u"Software\\" + registryKey_ + u"\\" + ProgramName() + u"\\" + section;
    const auto value = platform::RegQueryValue(platform::Hive::CurrentUser, keyPath, entry);
    const auto number = value ? value->Number() : std::nullopt;
    return number ? static_cast<int>(*number) : defaultValue;
}

std::u16string CWinApp::ProgramName() const
{
    return platform::ProgramName();
}

} // namespace ui
