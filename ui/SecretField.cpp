#include "ui/SecretField.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/CDialog.h"
#include "ui/SecretEdit.h"

namespace ui {

SecretField::SecretField(CDialog& dialog, int id) : dialog_(dialog), id_(id)
{
    text_.reserve(kSecretCapacity);
}

SecretField::~SecretField()
{
    WipeText();
    // The dialog is going: the edit's change handlers may reach members (other fields) that are gone already.
    if (auto* edit = dialog_.GetDlgItemAs<QLineEdit>(id_)) {
        const QSignalBlocker quiet(edit);
        WipeLineEdit(*edit);
    }
}

void SecretField::Exchange(CDataExchange& dx)
{
    DDX_Text(dx, id_, text_);
}

ScopedWipe<std::u16string> SecretField::Read()
{
    CDataExchange dx{dialog_, true};
    Exchange(dx);
    return ScopedWipe<std::u16string>(text_);
}

void SecretField::WipeText()
{
    SecureWipe(text_);
}

void SecretField::Clear()
{
    WipeText();
    if (dialog_.GetDlgItem(id_))
        dialog_.WipeDlgItem(id_);
}

} // namespace ui
