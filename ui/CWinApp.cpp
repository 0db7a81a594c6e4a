#include "ui/CWinApp.h"

#include <QApplication>
#include <QFileInfo>

#include "core/TopLevelGuard.h"
#include "platform/Process.h"
#include "platform/ProcessSafety.h"
#include "platform/Registry.h"
#include "ui/MessageBox.h"

namespace ui {

CWinApp::CWinApp() = default;

CWinApp::~CWinApp() = default;

int CWinApp::Run(int argc, char** argv)
{
    platform::DisableCoreDumps();
    QApplication application(argc, argv);
    // Recorded after Qt has taken its own options ("-style Fusion", "-platform ...") out of argv: what is left
    // is the program's own command line.
    platform::SetCommandLine(argc, argv);
    // Windows come and go under the dialogs' own loops; the last one closing must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallMessageBox();
    return RunGuarded([this] {
        InitInstance();
        return ExitCode();
    });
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
    if (!value || value->type != platform::REG_DWORD || value->data.size() != 4)
        return defaultValue;
    const auto& bytes = value->data;
    const std::uint32_t dword = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
    return static_cast<int>(dword);
}

std::u16string CWinApp::ProgramName() const
{
    QString path;
    if (QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    else if (const auto arguments = platform::CommandLineArguments(); !arguments.empty())
        path = QString::fromStdU16String(arguments.front());
    return QFileInfo(path).completeBaseName().toStdU16String();
}

} // namespace ui
