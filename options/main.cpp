/*
 * Starts the options tool, handing RunGuarded to the application's Run.
 */
#include "core/TopLevelGuard.h"
#include "options/CTunerApp.h"

int main(int argc, char** argv)
{
    CTunerApp app;
    return app.Run(argc, argv, RunGuarded);
}
