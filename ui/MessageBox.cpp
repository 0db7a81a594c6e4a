#include "ui/MessageBox.h"

#include <QMessageBox>
#include <QWidget>

#include "platform/MessageService.h"

namespace ui {

namespace {

QMessageBox::Icon ToQtIcon(platform::MsgIcon icon)
{
    switch (icon) {
    case platform::MsgIcon::Information:
        return QMessageBox::Information;
    case platform::MsgIcon::Warning:
        return QMessageBox::Warning;
    case platform::MsgIcon::Error:
        return QMessageBox::Critical;
    case platform::MsgIcon::Question:
        return QMessageBox::Question;
    case platform::MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton; // NoButton: Escape does not answer
};

ButtonSet ToQtButtons(platform::MsgButtons buttons)
{
    switch (buttons) {
    case platform::MsgButtons::OkCancel:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
    case platform::MsgButtons::YesNo:
        // Escape and the close box answer No: the safe answer to every question the suite asks.
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
    case platform::MsgButtons::YesNoCancel:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Cancel};
    case platform::MsgButtons::Ok:
        break;
    }
    return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
}

int ToResult(QMessageBox::StandardButton button, const ButtonSet& set)
{
    switch (button == QMessageBox::NoButton ? set.escapeButton : button) {
    case QMessageBox::Ok:
        return platform::IDOK;
    case QMessageBox::Yes:
        return platform::IDYES;
    case QMessageBox::No:
        return platform::IDNO;
    default:
        return platform::IDCANCEL;
    }
}

int ShowMessageBox(const platform::MessageRequest& request)
{
    const ButtonSet set = ToQtButtons(request.buttons);
    QMessageBox box(ToQtIcon(request.icon), QString::fromStdU16String(request.caption),
                    QString::fromStdU16String(request.text), set.buttons, static_cast<QWidget*>(request.owner));
    box.setTextFormat(Qt::PlainText); // the texts are shown exactly, never as markup
    box.setDefaultButton(set.defaultButton);
    box.setEscapeButton(set.escapeButton);
    box.setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    return ToResult(box.standardButton(box.clickedButton()), set);
}

} // namespace

void InstallMessageBox()
{
    platform::SetMessageHandler(&ShowMessageBox);
}

} // namespace ui
