/*
 * Resolves a tool's file name to its path in the program folder and starts it, either waiting for
 * it or not.
 */
#include "core/LaunchTool.h"

#include "platform/Folders.h"
#include "platform/Process.h"

bool LaunchTool(const std::u16string& fileName)
{
    int unused = 0;
    return platform::StartProcess(platform::ToolPath(fileName), {}, false, unused);
}

bool LaunchTool(const std::u16string& fileName, bool wait, int& exitCode)
{
    return platform::StartProcess(platform::ToolPath(fileName), {}, wait, exitCode);
}
