#include "ui/MessageBox.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include "platform/MessageService.h"
#include "ui/DialogUnits.h"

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
    QMessageBox::StandardButton safeButton; // the default button, and what Escape and the close box answer
};

// Enter, Escape and the close box all take the answer that changes nothing: every question the suite asks
// (reset all data, delete a site, end the agent) risks something on Yes.
ButtonSet ToQtButtons(platform::MsgButtons buttons)
{
    switch (buttons) {
    case platform::MsgButtons::OkCancel:
        return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel};
    case platform::MsgButtons::YesNo:
        return {QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    case platform::MsgButtons::YesNoCancel:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel};
    case platform::MsgButtons::Ok:
        break;
    }
    return {QMessageBox::Ok, QMessageBox::Ok};
}

int ToResult(QMessageBox::StandardButton button, const ButtonSet& set)
{
    switch (button == QMessageBox::NoButton ? set.safeButton : button) {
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

// Centred on its owner's whole window (frame included), kept on the owner's screen; without an owner the
// toolkit's own placement (the screen's centre) stands.
class SuiteMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (!owner || event->spontaneous())
            return;
        QRect area = frameGeometry();
        area.moveCenter(owner->frameGeometry().center());
        if (const QScreen* screen = owner->screen()) {
            const QRect available = screen->availableGeometry();
            area.moveLeft(std::clamp(area.left(), available.left(),
                                     std::max(available.left(), available.right() - area.width())));
            area.moveTop(
                std::clamp(area.top(), available.top(), std::max(available.top(), available.bottom() - area.height())));
        }
        move(area.topLeft());
    }
};

// Where the keyboard was before the box: it goes back there when the box closes. Without a window manager
// nobody else would give it back, and Enter and Escape would reach no window until a click.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* owner)
        : window_(owner ? owner->window() : QApplication::activeWindow()), focus_(QApplication::focusWidget())
    {
    }
    ~FocusReturn()
    {
        if (!window_ || !window_->isVisible())
            return;
        window_->activateWindow();
        if (focus_ && focus_->window() == window_)
            focus_->setFocus(Qt::ActiveWindowFocusReason);
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

int ShowMessageBox(const platform::MessageRequest& request)
{
    const ButtonSet set = ToQtButtons(request.buttons);
    auto* owner = static_cast<QWidget*>(request.owner);
    const FocusReturn focusReturn(owner);
    SuiteMessageBox box(ToQtIcon(request.icon), QString::fromStdU16String(request.caption),
                        QString::fromStdU16String(request.text), set.buttons, owner);
    box.setTextFormat(Qt::PlainText); // the texts are shown exactly, never as markup
    // The suite's dialog font, and plain buttons as on the dialogs themselves.
    box.setFont(owner ? owner->window()->font() : DialogUnits::DialogFont(u"MS Shell Dlg", 8));
    for (QAbstractButton* button : box.buttons())
        button->setIcon(QIcon());
    box.setDefaultButton(set.safeButton);
    box.setEscapeButton(set.safeButton);
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    return ToResult(box.standardButton(box.clickedButton()), set);
}

} // namespace

void InstallMessageBox()
{
    platform::SetMessageHandler(&ShowMessageBox);
}

} // namespace ui
