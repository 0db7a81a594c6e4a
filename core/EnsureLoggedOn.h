#pragma once
// The logon precondition of the tools that touch site values: someone is logged on, or the logon tool is run.
#include <string>

#include "platform/MessageService.h"

// Captions of the two callers: the editor at start, the options page before an import or export.
inline constexpr const char16_t* kEditorLogonCaption = u"Orvanta Information";
inline constexpr const char16_t* kOptionsLogonCaption = u"Orvanta";

bool EnsureLoggedOn(platform::OwnerWindow owner, const std::u16string& caption);

// The same without the message: true when someone is logged on, after the logon tool when nobody was.
bool LogOnIfNeeded();
