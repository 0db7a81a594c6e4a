#include "core/TopLevelGuard.h"
#include "keysetup/CKeysmithApp.h"

// Starts the setup tool through the app's Run with RunGuarded.
int main(int argc, char** argv)
{
    CKeysmithApp app;
    return app.Run(argc, argv, RunGuarded);
}
