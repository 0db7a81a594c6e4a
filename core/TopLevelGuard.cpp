#include "core/TopLevelGuard.h"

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
    }
}
