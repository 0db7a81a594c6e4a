#include "agent/CWardenApp.h"
#include "core/TopLevelGuard.h"

int main(int argc, char** argv)
{
    CWardenApp app;
    return app.Run(argc, argv, RunGuarded);
}
