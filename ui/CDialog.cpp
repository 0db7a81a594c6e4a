/*
 * Runs a dialog described by a DialogTemplate as a Qt dialog in the manner of a Windows one.
 * Template coordinates map to pixels through units_, controls are built once and found by id, and
 * their signals reach handlers registered by id. DoModal runs a nested event loop. An exception
 * from a handler is caught in Invoke, kept on the innermost modal dialog and rethrown by DoModal
 * once the loop ends. Enter, Escape and the close box all become clicks on control ids.
 */
#include "ui/CDialog.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "platform/Secure.h"
#include "ui/ControlFactory.h"
#include "ui/SecretEdit.h"

namespace ui {

namespace {

// CustomizeWindowHint drops Qt's default buttons, so only the style bits add them: a style without
// WS_SYSMENU gets no close button.
Qt::WindowFlags TopLevelFlags(std::uint32_t style, bool frameless)
{
    // Without the system frame the skin draws title and caption buttons itself (and Qt drops the frameless
    // hint when asked for title or buttons as well).
    if (frameless)
        return Qt::Dialog | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// The innermost dialog whose modal loop runs.
CDialog* activeModal = nullptr;

} // namespace

// Controls come later, in Create or DoModal; Layout sizes the empty dialog now.
CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), template_(dialogTemplate), units_(dialogTemplate.fontName, dialogTemplate.fontPointSize)
{
    if (IsChild())
        setWindowFlags(Qt::Widget);
    else
        setWindowFlags(TopLevelFlags(template_.style, false));
    setWindowTitle(QString::fromStdU16String(template_.caption));
    setFont(units_.Font());
    Layout();
}

CDialog::~CDialog() = default;

QRect CDialog::MapDialogRect(int x, int y, int cx, int cy) const
{
    return units_.Map(x, y, cx, cy);
}

QRect CDialog::ClientRect() const
{
    const QRect client = MapDialogRect(0, 0, template_.cx, template_.cy);
    return client.translated(margins_.left(), margins_.top());
}

void CDialog::CreateControls()
{
    // Controls are built at most once, so DoModal may run again after Create or after a previous
    // DoModal.
    if (created_)
        return;
    created_ = true;
    for (const ControlTemplate& control : template_.controls) {
        QWidget* widget = CreateDlgItem(control);
        layout_.emplace_back(widget, MapDialogRect(control.x, control.y, control.cx, control.cy));
        // IDC_STATIC controls are placed but neither stored nor connected, so several of them can
        // share the id.
        if (control.id != IDC_STATIC) {
            controls_.emplace(control.id, widget);
            Connect(widget, control.id);
        }
        // The first default push button in template order wins.
        if (control.className == kButtonClass && ButtonKind(control.style) == BS_DEFPUSHBUTTON && !defaultButtonId_)
            defaultButtonId_ = control.id;
    }
    // A group box is a frame drawn behind the controls it surrounds, whatever its place in the template.
    for (const auto& [widget, rect] : layout_)
        if (qobject_cast<QGroupBox*>(widget))
            widget->lower();
    Layout();
}

QWidget* CDialog::CreateDlgItem(const ControlTemplate& control)
{
    return CreateControl(control, this);
}

void CDialog::Connect(QWidget* control, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        connect(button, &QAbstractButton::clicked, this, [this, id] { SendClicked(id); });
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        connect(edit, &QLineEdit::textChanged, this, [this, id] { Dispatch(changed_, id); });
    else if (auto* tree = qobject_cast<QTreeWidget*>(control))
        connect(tree, &QTreeWidget::currentItemChanged, this, [this, id] { Dispatch(selChanged_, id); });
}

void CDialog::Dispatch(const Handlers& handlers, int id)
{
    const auto found = handlers.find(id);
    if (found == handlers.end())
        return;
    // The handler is copied because it may replace its own map entry, which would destroy the
    // function while it runs.
    const std::function<void()> handler = found->second; // the handler may rebind itself
    Invoke(handler);
}

void CDialog::Invoke(const std::function<void()>& handler)
{
    // An exception must not unwind through Qt's event loop. The first one is kept on the innermost
    // modal dialog and that dialog's loop is told to exit, so DoModal rethrows it.
    try {
        handler();
    } catch (...) {
        if (!activeModal)
            throw; // no dialog runs: the program called it itself
        if (!activeModal->error_)
            activeModal->error_ = std::current_exception();
        if (activeModal->loop_)
            activeModal->loop_->exit();
    }
}

// Controls shift by the margins and the dialog grows by them on every side; only a child or a
// WS_THICKFRAME dialog stays resizable.
void CDialog::Layout()
{
    for (const auto& [widget, rect] : layout_)
        widget->setGeometry(rect.translated(margins_.left(), margins_.top()));
    const QSize size = MapDialogRect(0, 0, template_.cx, template_.cy).size().grownBy(margins_);
    if (IsChild() || (template_.style & WS_THICKFRAME))
        resize(size);
    else
        setFixedSize(size);
}

// Non-null margins make a top-level dialog frameless so the skin draws the frame there. Changing
// window flags hides a window, so a visible one is shown again.
void CDialog::SetFrameMargins(const QMargins& margins)
{
    margins_ = margins;
    if (!IsChild()) {
        const bool wasVisible = isVisible();
        setWindowFlags(TopLevelFlags(template_.style, !margins.isNull()));
        if (wasVisible)
            show();
    }
    Layout();
}

void CDialog::SetInitialFocus()
{
    // The first enabled edit, else the first control that takes the focus, in template order.
    QWidget* first = nullptr;
    for (const auto& [widget, rect] : layout_) {
        // Example: a label, a button, then an edit gives the edit the focus; with no enabled edit,
        // the button gets it.
        if (!widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        if (qobject_cast<QLineEdit*>(widget)) {
            widget->setFocus();
            return;
        }
        if (!first)
            first = widget;
    }
    if (first)
        first->setFocus();
}

// For modeless or child use; it returns false when the controls already exist from Create or
// DoModal. A top-level dialog keeps its window flags under the new parent.
bool CDialog::Create(QWidget* parent)
{
    if (created_)
        return false;
    if (parent)
        setParent(parent, IsChild() ? Qt::Widget : windowFlags());
    CreateControls();
    // False from OnInitDialog means it set the focus itself.
    if (OnInitDialog())
        SetInitialFocus();
    return true;
}

// Restore puts the outer modal back and clears loop_ however DoModal leaves, including by a
// rethrow.
int CDialog::DoModal()
{
    CreateControls();
    ended_ = false;
    result_ = -1;
    error_ = nullptr;
    // From here on a handler's error waits here, even one raised by a control set up in OnInitDialog.
    outerModal_ = std::exchange(activeModal, this);
    struct Restore {
        CDialog& dialog;
        ~Restore()
        {
            activeModal = std::exchange(dialog.outerModal_, nullptr);
            dialog.loop_ = nullptr;
        }
    } restore{*this};
    if (OnInitDialog())
        SetInitialFocus();
    // If OnInitDialog ended the dialog or raised an error, the dialog is never shown.
    if (!ended_ && !error_) {
        setWindowModality(Qt::ApplicationModal);
        show();
        QEventLoop loop;
        loop_ = &loop;
        // Handlers run during show() found no loop to exit; entering exec with their error pending
        // would wait.
        if (!error_)
            loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
    }
    hide();
    // The handler's exception replaces the result for DoModal's caller.
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
    return result_;
}

// Also valid before the loop starts: ended_ keeps DoModal from showing the dialog.
void CDialog::EndDialog(int result)
{
    result_ = result;
    ended_ = true;
    setResult(result);
    if (loop_)
        loop_->exit();
    hide();
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    // UpdateData is false only before the controls exist. An exception from DoDataExchange goes
    // through Invoke and leaves the dialog open.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::DoDataExchange(CDataExchange&) {}

void CDialog::OnSysCommand(int) {}

bool CDialog::UpdateData(bool saveAndValidate)
{
    // Without controls there is nothing to read or fill.
    if (!created_)
        return false;
    CDataExchange dx{*this, saveAndValidate};
    DoDataExchange(dx);
    return true;
}

QWidget* CDialog::GetDlgItem(int id) const
{
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// Unknown ids and other control kinds give an empty text.
std::u16string CDialog::GetDlgItemText(int id) const
{
    QString text;
    QWidget* control = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        text = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(control))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        text = button->text();
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        text = group->title();
    return text.toStdU16String();
}

void CDialog::SetDlgItemText(int id, const std::u16string& text)
{
    const QString value = QString::fromStdU16String(text);
    QWidget* control = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(value);
}

void CDialog::EnableDlgItem(int id, bool enable)
{
    if (QWidget* control = GetDlgItem(id))
        control->setEnabled(enable);
}

void CDialog::GotoDlgCtrl(int id)
{
    if (QWidget* control = GetDlgItem(id))
        control->setFocus(Qt::OtherFocusReason);
}

bool CDialog::IsDlgButtonChecked(int id) const
{
    const auto* button = GetDlgItemAs<QAbstractButton>(id);
    return button && button->isChecked();
}

void CDialog::CheckDlgButton(int id, bool check)
{
    // A button that is not checkable is left as it is.
    if (auto* button = GetDlgItemAs<QAbstractButton>(id); button && button->isCheckable())
        button->setChecked(check);
}

void CDialog::SetPasswordChar(int id, char16_t mask)
{
    if (auto* edit = GetDlgItemAs<QLineEdit>(id))
        edit->setEchoMode(mask ? QLineEdit::Password : QLineEdit::Normal);
}

void CDialog::WipeDlgItem(int id)
{
    if (auto* edit = GetDlgItemAs<QLineEdit>(id))
        WipeLineEdit(*edit);
}

void CDialog::SetIcon(const QIcon& icon)
{
    setWindowIcon(icon);
}

void CDialog::OnClicked(int id, std::function<void()> handler)
{
    clicked_[id] = std::move(handler);
}

void CDialog::OnChanged(int id, std::function<void()> handler)
{
    changed_[id] = std::move(handler);
}

void CDialog::OnSelChanged(int id, std::function<void()> handler)
{
    selChanged_[id] = std::move(handler);
}

// A registered handler comes first. Otherwise IDOK and IDCANCEL fall back to OnOK and OnCancel
// through Invoke, and other ids do nothing.
void CDialog::SendClicked(int id)
{
    if (clicked_.count(id))
        Dispatch(clicked_, id);
    else if (id == IDOK)
        Invoke([this] { OnOK(); });
    else if (id == IDCANCEL)
        Invoke([this] { OnCancel(); });
}

// A focused button without a ctrlId property falls through. A disabled default button swallows
// Enter. Without a default button, a top-level dialog clicks IDOK unless an OK control exists and
// is disabled, and a child page ignores Enter.
void CDialog::PressEnter()
{
    // A focused push button takes Enter itself; otherwise the default button, and only while it is enabled.
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && focused->isEnabled()) {
        if (const QVariant id = focused->property("ctrlId"); id.isValid()) {
            SendClicked(id.toInt());
            return;
        }
    }
    if (defaultButtonId_) {
        if (QWidget* button = GetDlgItem(defaultButtonId_); button && button->isEnabled())
            SendClicked(defaultButtonId_);
        return;
    }
    if (IsChild())
        return;
    if (QWidget* ok = GetDlgItem(IDOK); ok && !ok->isEnabled())
        return;
    SendClicked(IDOK);
}

void CDialog::keyPressEvent(QKeyEvent* event)
{
    // Keypad Enter carries KeypadModifier, which is masked off so it counts as plain; Ctrl or
    // Shift with Enter goes to QDialog.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            break;
        event->accept();
        PressEnter();
        return;
    case Qt::Key_Escape:
        if (!plain)
            break;
        // A page swallows Escape: only its host's close box ends the host.
        event->accept();
        if (!IsChild())
            SendClicked(IDCANCEL);
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void CDialog::closeEvent(QCloseEvent* event)
{
    // The close box never closes the dialog itself: it becomes a Cancel click, which a handler may
    // refuse.
    event->ignore();
    if (!ended_)
        SendClicked(IDCANCEL);
}

// QDialog's own rejection paths end in the same Cancel click rather than closing the dialog.
void CDialog::reject()
{
    SendClicked(IDCANCEL);
}

void DDX_Text(CDataExchange& dx, int id, std::u16string& value)
{
    QWidget* control = dx.dialog.GetDlgItem(id);
    if (!control)
        return;
    // The load direction only fills the control; a missing control leaves the member untouched in
    // either direction.
    if (!dx.saveAndValidate) {
        dx.dialog.SetDlgItemText(id, value);
        return;
    }
    // Straight into the member, wiped first: no stray copy of what may be a master key.
    const QString text = qobject_cast<QLineEdit*>(control) ? qobject_cast<QLineEdit*>(control)->text()
                                                           : QString::fromStdU16String(dx.dialog.GetDlgItemText(id));
    SecureWipe(value);
    value.assign(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

} // namespace ui
