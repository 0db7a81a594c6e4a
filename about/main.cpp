/*
 * Runs the about application through RunGuarded and returns its exit code.
 */
#include "about/CColophonApp.h"
#include "core/TopLevelGuard.h"

int main(int argc, char** argv)
{
    CColophonApp app;
    return app.Run(argc, argv, RunGuarded);
}
