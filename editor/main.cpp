/*
 * Runs the editor app with the arguments and the RunGuarded wrapper.
 */
#include "core/TopLevelGuard.h"
#include "editor/CLedgerApp.h"

int main(int argc, char** argv)
{
    CLedgerApp app;
    return app.Run(argc, argv, RunGuarded);
}
