#include "core/TopLevelGuard.h"

#include <exception>

#include "platform/MessageService.h"
#include "platform/Text.h"

int RunGuarded(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const std::exception& error) {
        // Database errors are the expected case; any other standard error is caught as a last resort, so that
        // bad data never aborts a program (and never leaves a core behind).
        platform::ShowMessage(nullptr, platform::FromAnsi(error.what()), u"Orvanta", platform::MsgIcon::Error,
                              platform::MsgButtons::Ok);
        return kDatabaseErrorExitCode;
    }
}
