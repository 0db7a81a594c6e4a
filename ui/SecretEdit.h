#pragma once
// Edits that held a master key are emptied together with their undo history, so nothing typed can come back
// through Undo; the text's own buffer is overwritten once the edit has let go of it.
class QLineEdit;

namespace ui {

void WipeLineEdit(QLineEdit& edit);

} // namespace ui
