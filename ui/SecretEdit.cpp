#include "ui/SecretEdit.h"

#include <QLineEdit>
#include <QString>

#include "platform/Secure.h"

namespace ui {

void WipeLineEdit(QLineEdit& edit)
{
    // A copy shares the edit's buffer. Once the edit holds an empty text (which also empties its undo history)
    // the copy is the buffer's last holder, so data() hands out that very buffer rather than a copy, and the
    // typed text is overwritten where it lay. Were the buffer still shared, data() would wipe a private copy
    // and leave the shared one as it was: never worse than not wiping.
    QString held = edit.text();
    edit.setModified(false);
    edit.setText(QString());
    if (!held.isEmpty())
        SecureWipe(held.data(), static_cast<std::size_t>(held.size()) * sizeof(QChar));
}

} // namespace ui
