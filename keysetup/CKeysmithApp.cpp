/*
 * Records the folder given as the first argument, then turns the key dialog's result into the exit
 * code.
 */
#include "keysetup/CKeysmithApp.h"

#include "core/VaultPaths.h"
#include "keysetup/CKeysmithDlg.h"
#include "keysetup/CommandLine.h"
#include "platform/Process.h"

bool CKeysmithApp::InitInstance()
{
    // Joining the argument vector and splitting it again applies the quote rules and the
    // 25-argument limit.
    const auto arguments = keysmith::SplitCommandLine(keysmith::JoinCommandLine(platform::CommandLineArguments()));
    if (arguments.size() > 1 && !arguments[1].empty())
        (void)VaultPaths::WriteSetupPath(arguments[1]); // not being able to record it is not reported

    CKeysmithDlg dlg;
    SetExitCode(dlg.DoModal() == ui::IDOK ? kExitStored : kExitCancelled);
    return false;
}
