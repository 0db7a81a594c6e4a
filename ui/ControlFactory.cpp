/*
 * Turns a template control into a Qt widget. CreateControl picks a builder by exact class name,
 * and the builder picks the widget type from the style's kind bits. TagControl then records the
 * template's id, class and style on the widget and applies WS_DISABLED. An unknown class gets a
 * plain QWidget, so it can still be found by id.
 */
#include "ui/ControlFactory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ui/CTreeCtrl.h"
#include "ui/Resources.h"

namespace ui {

namespace {

// The pixel size taken from the icon of an SS_ICON static.
constexpr int kIconSize = 32;
constexpr std::uint32_t kStaticKindMask = 0x1F;

// The resource number a picture static names in its text; 0 (no such resource) when it is not a number.
int ResourceId(const std::u16string& text)
{
    // "129" gives 129, and a caption such as "Icon" gives 0.
    return QString::fromStdU16String(text).toInt();
}

QWidget* CreateButton(const ControlTemplate& control, QWidget* parent)
{
    const QString text = QString::fromStdU16String(control.text);
    // Push buttons (kind 0), default push buttons (kind 1) and any kind not listed reach the
    // default branch.
    switch (ButtonKind(control.style)) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return new QCheckBox(text, parent);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return new QRadioButton(text, parent);
    case BS_GROUPBOX:
        return new QGroupBox(text, parent);
    default: {
        auto* button = new QPushButton(text, parent);
        // Enter is the dialog's to route (to the default button or the focused one), not Qt's.
        button->setAutoDefault(false);
        // Only kind BS_DEFPUSHBUTTON is made the default button.
        button->setDefault(ButtonKind(control.style) == BS_DEFPUSHBUTTON);
        return button;
    }
    }
}

QWidget* CreateEdit(const ControlTemplate& control, QWidget* parent)
{
    auto* edit = new QLineEdit(QString::fromStdU16String(control.text), parent);
    if (control.style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    edit->setReadOnly(control.style & ES_READONLY);
    return edit;
}

QWidget* CreateStatic(const ControlTemplate& control, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // SS_LEFT and any kind not listed become wrapped, left-aligned text.
    switch (control.style & kStaticKindMask) {
    case SS_ICON:
        label->setPixmap(LoadIconResource(ResourceId(control.text)).pixmap(kIconSize, kIconSize));
        break;
    case SS_BITMAP:
        label->setPixmap(LoadBitmapResource(ResourceId(control.text)));
        break;
    // Returns early so that the closing left alignment does not undo the centring.
    case SS_CENTER:
        label->setText(QString::fromStdU16String(control.text));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return label;
    default:
        label->setText(QString::fromStdU16String(control.text));
        label->setWordWrap(true);
        break;
    }
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

QWidget* CreateControl(const ControlTemplate& control, QWidget* parent)
{
    const std::u16string& kind = control.className;
    QWidget* widget = nullptr;
    if (kind == kButtonClass)
        widget = CreateButton(control, parent);
    else if (kind == kEditClass)
        widget = CreateEdit(control, parent);
    else if (kind == kStaticClass)
        widget = CreateStatic(control, parent);
    else if (kind == kTreeClass)
        widget = new CTreeCtrl(parent);
    else
        widget = new QWidget(parent);
    // Tagging happens here so that every branch, the fallback included, gets the id and style.
    TagControl(*widget, control);
    return widget;
}

void TagControl(QWidget& widget, const ControlTemplate& control)
{
    // Only a tree reads its style bits.
    if (auto* tree = qobject_cast<CTreeCtrl*>(&widget))
        tree->ApplyStyle(control.style);
    // Example: id 1000 gives the object name ctrl1000.
    widget.setObjectName(QStringLiteral("ctrl%1").arg(control.id));
    widget.setProperty("ctrlId", control.id);
    widget.setProperty("winClass", QString::fromStdU16String(control.className));
    widget.setProperty("winStyle", static_cast<uint>(control.style));
    // WS_VISIBLE is not read here.
    widget.setEnabled(!(control.style & WS_DISABLED));
}

} // namespace ui
