#include "agent/CWardenApp.h"
#include "core/TopLevelGuard.h"
#include "platform/ProcessSafety.h"

int main(int argc, char** argv)
{
    const int code = [&] {
        CWardenApp app;
        return app.Run(argc, argv, RunGuarded);
    }();
    // Ended by a termination signal: everything is cleaned up by now; end as that signal says.
    platform::ReraiseTerminationSignal();
    return code;
}
