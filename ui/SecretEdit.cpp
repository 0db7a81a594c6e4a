#include "ui/SecretEdit.h"

#include <QLineEdit>
#include <QString>

#include "core/Secure.h"

namespace ui {

void WipeLineEdit(QLineEdit& edit)
{
    {
        // text() shares the edit's buffer: overwriting through it reaches the edit's own copy without a signal.
        // Only done while the buffer has no other holder but the edit and this copy.
        QString text = edit.text();
        if (!text.isEmpty() && text.data_ptr().d_ptr() && text.data_ptr().d_ptr()->ref_.loadRelaxed() == 2)
            SecureWipe(const_cast<QChar*>(text.constData()), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    edit.setModified(false);
    edit.setText(QString()); // also empties the undo history
}

} // namespace ui
