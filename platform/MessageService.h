#pragma once
// The message box service. The core reaches message boxes only through here; a GUI program installs the
// real one (ui::InstallMessageBox), a test installs its own to read what was shown and to answer it.
// Without either, the fallback writes the caption and text to standard error and gives the safe answer, so a
// program that forgot its message box can never confirm a question that risks data.
#include <functional>
#include <string>

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum MsgResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The owner is a window of the UI layer (a QWidget*), or null for none; the core only passes it through.
using OwnerWindow = void*;

struct MessageRequest {
    OwnerWindow owner = nullptr;
    std::u16string text;
    std::u16string caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

// The answer that changes nothing: Cancel where the buttons offer it, No to a Yes/No question, else OK. Every
// question the suite asks risks something on Yes or OK, so this is also the default button of a message box.
int SafeAnswer(MsgButtons buttons);

using MessageHandler = std::function<int(const MessageRequest&)>;

// Installs the handler that shows message boxes for this process; an empty handler restores the fallback.
void SetMessageHandler(MessageHandler handler);

int ShowMessage(const MessageRequest& request);
int ShowMessage(OwnerWindow owner, const std::u16string& text, const std::u16string& caption, MsgIcon icon,
                MsgButtons buttons = MsgButtons::Ok);

} // namespace platform
