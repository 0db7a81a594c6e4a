#include "cli/OrvantaCli.h"
#include "platform/ProcessSafety.h"

int main(int argc, char** argv)
{
    platform::DisableCoreDumps(); // a typed master key must never reach a core file
    return OrvantaCli().Run(argc, argv);
}
