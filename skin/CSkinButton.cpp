#include "skin/CSkinButton.h"

#include <QApplication>
#include <QBitmap>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <algorithm>

#include "ui/CDialog.h"

namespace {

constexpr QRgb kShapeColour = 0xFFFF00FF; // 255 0 255, whatever the theme's transparent colour

// The colour of the pressed frame's outline, the theme's strongest edge: what marks the default button and
// draws the focus cue, so both look like the theme's own. The text colour where the picture has none.
QColor ThemeMarkColour(const skin::ButtonPicture& picture, const QColor& fallback)
{
    if (!picture.loaded)
        return fallback;
    const QImage pressed = picture.Frame(CSkinButton::kPressed);
    if (pressed.isNull())
        return fallback;
    const QRgb edge = pressed.pixel(pressed.width() / 2, 0);
    return edge == kShapeColour ? fallback : QColor::fromRgb(edge);
}

} // namespace

CSkinButton::CSkinButton(QPushButton& button, ui::CDialog& dialog, const CMyBitmap& bitmap, const QColor& faceColour,
                         const QColor& textColour)
    : QObject(&button), button_(button), dialog_(dialog), picture_(bitmap.SharedPicture()), face_(faceColour),
      text_(textColour), mark_(ThemeMarkColour(*picture_, textColour))
{
    setObjectName(QStringLiteral("skinButton"));
    button_.setMouseTracking(true);
    button_.installEventFilter(this);
    // The default button gives up its mark while another push button has the focus, and takes it back after.
    if (button_.isDefault())
        connect(qApp, &QApplication::focusChanged, this, [this] { button_.update(); });
    Refresh();
}

int CSkinButton::ChooseFrame(bool enabled, bool over, bool pressed, bool focused)
{
    if (!enabled)
        return kDisabled;
    if (over)
        return pressed ? kPressed : kOver;
    return focused ? kOver : kNormal;
}

ui::CDialog& CSkinButton::OwningDialog() const
{
    // A page's button lives in a page inside the dialog that skinned it: its click belongs to the page.
    for (QWidget* parent = button_.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* dialog = qobject_cast<ui::CDialog*>(parent))
            return *dialog;
    }
    return dialog_;
}

int CSkinButton::CurrentFrame() const
{
    return ChooseFrame(button_.isEnabled(), over_, pressed_, button_.hasFocus());
}

bool CSkinButton::InShape(const QPoint& pos) const
{
    return button_.mask().isEmpty() ? button_.rect().contains(pos) : button_.mask().contains(pos);
}

void CSkinButton::Refresh()
{
    if (!picture_->loaded)
        return;
    const int frame = CurrentFrame();
    if (frame != shownFrame_ || shown_.size() != button_.size()) {
        shownFrame_ = frame;
        shown_ = picture_->Scaled(frame, button_.size());
        if (!shown_.isNull()) {
            const QRegion shape(QBitmap::fromImage(shown_.createMaskFromColor(kShapeColour, Qt::MaskInColor)));
            if (shape != button_.mask())
                button_.setMask(shape);
        }
    }
    button_.update();
}

void CSkinButton::Paint()
{
    QPainter painter(&button_);
    if (!shown_.isNull()) {
        QImage picture = shown_;
        // Outside the shape anyway; kept transparent for renderings that ignore the shape.
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                if (line[x] == kShapeColour)
                    line[x] = 0;
            }
        }
        painter.drawImage(0, 0, picture);
    }
    PaintMarks(painter);
    painter.setFont(button_.parentWidget() ? button_.parentWidget()->font() : button_.font());
    painter.setPen(button_.isEnabled() ? text_ : QColor::fromRgba(kDisabledText));
    painter.drawText(button_.rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, button_.text());
}

bool CSkinButton::PressedByEnter() const
{
    // As the dialog routes Enter: to the focused push button, otherwise to the default button while enabled.
    if (!button_.isEnabled())
        return false;
    if (button_.hasFocus())
        return true;
    const auto* focused = qobject_cast<const QPushButton*>(QApplication::focusWidget());
    const bool otherButtonFocused = focused && focused != &button_ && focused->window() == button_.window();
    return button_.isDefault() && !otherButtonFocused;
}

void CSkinButton::PaintMarks(QPainter& painter) const
{
    // The pointer-over frame also shows the keyboard focus; these two are the button's own: the default button
    // (the one Enter presses) gets the theme's strong outline, the focused one a dotted rectangle inside.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    if (PressedByEnter()) {
        painter.setPen(QPen(mark_, 1));
        painter.drawRect(button_.rect().adjusted(0, 0, -1, -1)); // its corners lie outside the shape
    }
    if (button_.hasFocus()) {
        QPen dotted(mark_, 1, Qt::CustomDashLine);
        dotted.setDashPattern({1, 1});
        painter.setPen(dotted);
        const int inset = std::clamp(std::min(picture_->leftWidth, picture_->topHeight) / 2 + 1, 3, 6);
        painter.drawRect(button_.rect().adjusted(inset, inset, -inset - 1, -inset - 1));
    }
    painter.restore();
}

void CSkinButton::SetOver(bool over)
{
    if (over == over_)
        return;
    over_ = over;
    Refresh();
}

void CSkinButton::Press()
{
    over_ = true;
    pressed_ = true;
    button_.setFocus(Qt::MouseFocusReason);
    Refresh();
}

void CSkinButton::Release()
{
    if (!pressed_)
        return;
    pressed_ = false;
    const bool click = over_;
    over_ = false;
    Refresh();
    if (click)
        OwningDialog().SendClicked(button_.property("ctrlId").toInt());
}

bool CSkinButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &button_ || !picture_->loaded)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        Paint();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        if (!button_.isEnabled())
            return true;
        if (event->type() == QEvent::MouseMove)
            SetOver(InShape(mouse.position().toPoint()));
        else if (event->type() == QEvent::MouseButtonPress && mouse.button() == Qt::LeftButton)
            Press();
        else if (event->type() == QEvent::MouseButtonRelease && mouse.button() == Qt::LeftButton)
            Release();
        return true;
    }
    case QEvent::Enter:
        SetOver(InShape(static_cast<QEnterEvent&>(*event).position().toPoint()));
        return false;
    case QEvent::Leave:
        if (!pressed_)
            SetOver(false);
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto& key = static_cast<QKeyEvent&>(*event);
        if (key.key() != Qt::Key_Space)
            return false;
        if (!key.isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                Press();
            else
                Release();
        }
        return true;
    }
    case QEvent::EnabledChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Resize:
        Refresh();
        return false;
    default:
        return false;
    }
}
