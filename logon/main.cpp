#include "core/TopLevelGuard.h"
#include "logon/CUnlockerApp.h"

// Starts the logon tool through the app's Run with RunGuarded.
int main(int argc, char** argv)
{
    CUnlockerApp app;
    return app.Run(argc, argv, RunGuarded);
}
