// A program of the suite in miniature for the tool-start tests: launch_helper TOOL.exe [wait] starts the sibling
// tool through LaunchTool and prints "started 1 code N" (or "started 0").
#include <iostream>
#include <string>

#include "core/LaunchTool.h"
#include "platform/Text.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 64;
    const bool wait = argc > 2 && std::string(argv[2]) == "wait";
    int code = -1;
    const bool started =
        wait ? LaunchTool(platform::FromNative(argv[1]), true, code) : LaunchTool(platform::FromNative(argv[1]));
    std::cout << "started " << started;
    if (started && wait)
        std::cout << " code " << code;
    std::cout << std::endl;
    return 0;
}
