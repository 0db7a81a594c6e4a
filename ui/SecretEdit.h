#pragma once
// Edits that hold a master key: their style in a dialog table, the room their text is read into, and wiping.
// Edits that held a master key are emptied together with their undo history, so nothing typed can come back
// through Undo; the text's own buffer is overwritten once the edit has let go of it.
#include <cstddef>
#include <cstdint>

#include "ui/DialogTemplate.h"

class QLineEdit;

namespace ui {

// A visible password edit of a dialog table: bordered, reached by Tab, scrolling sideways.
inline constexpr std::uint32_t kSecretEditStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL;

// Reserved up front in a string a key is read into, so that reading it leaves no reallocated, unwiped copies.
inline constexpr std::size_t kSecretCapacity = 256;

void WipeLineEdit(QLineEdit& edit);

} // namespace ui
