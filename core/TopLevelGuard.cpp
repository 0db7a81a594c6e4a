#include "core/TopLevelGuard.h"

#include "core/DatabaseError.h"
#include "platform/MessageService.h"
#include "platform/Text.h"

int RunGuarded(const std::function<int()>& body)
{
    try {
        return body();
    } catch (const sqlite3x::database_error& error) {
        platform::ShowMessage(nullptr, platform::FromAnsi(error.what()), u"Orvanta", platform::MsgIcon::Error,
                              platform::MsgButtons::Ok);
        return kDatabaseErrorExitCode;
    }
}
