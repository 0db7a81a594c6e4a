#include "core/TopLevelGuard.h"

#include <exception>

#include "core/DatabaseError.h"
#include "platform/MessageService.h"
#include "platform/Text.h"

int RunGuarded(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const sqlite3x::database_error& error) {
        // The error's own text first, as it always reads; a file error adds the file and the cause below it.
        std::u16string text = platform::FromAnsi(error.what());
        if (!error.detail().empty())
            text += u"\n" + platform::FromNative(error.detail());
        platform::ShowMessage(nullptr, text, u"Orvanta", platform::MsgIcon::Error, platform::MsgButtons::Ok);
        return kDatabaseErrorExitCode;
    } catch (const std::exception& error) {
        // Database errors are the expected case; any other standard error is caught as a last resort, so that
        // bad data never aborts a program (and never leaves a core behind).
        platform::ShowMessage(nullptr, platform::FromAnsi(error.what()), u"Orvanta", platform::MsgIcon::Error,
                              platform::MsgButtons::Ok);
        return kDatabaseErrorExitCode;
    }
}
