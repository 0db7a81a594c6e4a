// Stand-in program on the application object. Its exit code tells the test what it saw:
//   profile <section> <entry> <default>  exits with GetProfileInt under "Local AppWizard-Generated Applications"
//   dberror <file>                       raises a database error; the message shown is written to <file>
//   args                                 exits with the number of arguments it was started with
#include <fstream>

#include "core/DatabaseError.h"
#include "core/TopLevelGuard.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "ui/CWinApp.h"

namespace {

class CProbeApp : public ui::CWinApp {
public:
    bool InitInstance() override
    {
        const auto args = platform::CommandLineArguments();
        if (args.size() == 5 && args[1] == u"profile") {
            SetRegistryKey(u"Local AppWizard-Generated Applications");
            SetExitCode(GetProfileInt(args[2], args[3], std::stoi(platform::ToAnsi(args[4]))));
        } else if (args.size() == 3 && args[1] == u"dberror") {
            const std::string file = platform::ToNative(args[2]);
            platform::SetMessageHandler([file](const platform::MessageRequest& request) {
                std::ofstream(file) << platform::ToAnsi(request.caption) << "|" << platform::ToAnsi(request.text) << "|"
                                    << static_cast<int>(request.icon);
                return platform::IDOK;
            });
            throw sqlite3x::database_error("unable to open database");
        } else {
            SetExitCode(static_cast<int>(args.size()));
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    CProbeApp app;
    return app.Run(argc, argv, RunGuarded);
}
