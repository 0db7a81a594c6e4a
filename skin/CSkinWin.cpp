/*
 * Draws a theme-defined frame around a frameless dialog and gives it the behaviour of a system
 * frame. LoadSkin fills the FrameTheme. InstallSkin, which does nothing until a load has
 * succeeded, reserves frame margins, drops the system frame and installs this object as the
 * dialog's event filter. From then on eventFilter paints the borders and title bar, maps each
 * mouse position to a Part through HitTest, and turns presses into caption-button actions, moves,
 * resizes or the window menu. The object keeps its own Normal, Maximized or Minimized state,
 * together with the geometry and size limits to restore.
 */
#include "skin/CSkinWin.h"

#include <QAction>
#include <QBitmap>
#include <QCursor>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "skin/BorderPiece.h"
#include "ui/CDialog.h"
#include "ui/DialogTemplate.h"
#include "ui/Resources.h"

using skin::CaptionAction;

namespace {

// The title's font: the window text is drawn in a bold sans of the small caption height.
constexpr int kTitleFontPixels = 12;

// Marks a window menu item the dialog added, with its command.
constexpr const char* kSysCommand = "sysCommand";

// Frames of a caption button image.
constexpr int kButtonNormal = 0, kButtonPressed = 1, kButtonOver = 2;

// Opaque pixels whose RGB equals the colour become fully transparent. OR-ing in full alpha
// compares RGB only, since QColor::rgb() carries an opaque alpha.
QImage WithoutColour(const QImage& image, const QColor& colour)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb cut = colour.rgb();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] | 0xFF000000) == cut && qAlpha(line[x]) == 255)
                line[x] = 0;
        }
    }
    return out;
}

// One line, cut with an ellipsis after the last whole word that fits; a single word too long is cut anywhere.
QString ElideAtWord(const QString& text, const QFontMetrics& metrics, int width)
{
    // Each pass drops the last word and its blank, keeping any leading spaces because the cut is
    // offset by where the trimmed text starts. "Open File Now" first tries "Open File…", then
    // "Open…". When no blank is left, Qt's right elision cuts inside the word.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    QString kept = text;
    for (;;) {
        const int blank = kept.trimmed().lastIndexOf(QLatin1Char(' '));
        if (blank <= 0)
            break;
        kept = kept.left(kept.indexOf(kept.trimmed()) + blank);
        if (metrics.horizontalAdvance(kept + ellipsis) <= width)
            return kept + ellipsis;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// Only the eight sizing parts have edges; the empty result for every other part is what
// IsSizingPart tests.
Qt::Edges EdgesOf(CSkinWin::Part part)
{
    switch (part) {
    case CSkinWin::Part::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case CSkinWin::Part::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case CSkinWin::Part::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case CSkinWin::Part::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case CSkinWin::Part::Left:
        return Qt::LeftEdge;
    case CSkinWin::Part::Right:
        return Qt::RightEdge;
    case CSkinWin::Part::Top:
        return Qt::TopEdge;
    case CSkinWin::Part::Bottom:
        return Qt::BottomEdge;
    default:
        return {};
    }
}

Qt::CursorShape CursorOf(CSkinWin::Part part)
{
    switch (part) {
    case CSkinWin::Part::TopLeft:
    case CSkinWin::Part::BottomRight:
        return Qt::SizeFDiagCursor;
    case CSkinWin::Part::TopRight:
    case CSkinWin::Part::BottomLeft:
        return Qt::SizeBDiagCursor;
    case CSkinWin::Part::Left:
    case CSkinWin::Part::Right:
        return Qt::SizeHorCursor;
    case CSkinWin::Part::Top:
    case CSkinWin::Part::Bottom:
        return Qt::SizeVerCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool IsSizingPart(CSkinWin::Part part)
{
    return EdgesOf(part) != Qt::Edges();
}

} // namespace

CSkinWin::CSkinWin() = default;

CSkinWin::~CSkinWin()
{
    if (dialog_)
        dialog_->removeEventFilter(this);
}

// The theme is reset before the load and again after a failed load, so a partly read theme is
// never kept.
bool CSkinWin::LoadSkin(const std::u16string& themePath)
{
    theme_ = skin::FrameTheme();
    loaded_ = skin::LoadFrameTheme(themePath, theme_);
    if (!loaded_)
        theme_ = skin::FrameTheme();
    return loaded_;
}

void CSkinWin::SetStyle(bool sizable, bool minimizeBox, bool maximizeBox)
{
    sizable_ = sizable;
    minimizeBox_ = minimizeBox;
    maximizeBox_ = maximizeBox;
}

bool CSkinWin::InstallSkin(ui::CDialog& dialog)
{
    if (!loaded_)
        return false;
    // Moving to another dialog first removes the filter from the previous one, so one CSkinWin
    // filters one dialog at a time.
    if (dialog_ && dialog_ != &dialog)
        dialog_->removeEventFilter(this);
    dialog_ = &dialog;
    const std::uint32_t style = dialog.Template().style;
    SetStyle((style & ui::WS_THICKFRAME) != 0, (style & ui::WS_MINIMIZEBOX) != 0, (style & ui::WS_MAXIMIZEBOX) != 0);

    // The system draws no frame or caption buttons of its own; ours sit around the unchanged client area.
    const bool wasVisible = dialog.isVisible();
    dialog.SetFrameMargins(
        QMargins(theme_.LeftWidth(), theme_.TitleHeight(), theme_.RightWidth(), theme_.BottomHeight()));
    // Qt drops the frameless hint when title, menu and close hints come with it: a frameless window takes none.
    dialog.setWindowFlags((dialog.windowFlags() & Qt::WindowType_Mask) | Qt::FramelessWindowHint);
    // Only a sizable dialog gets the frame's minimum size; a fixed one keeps its own limits.
    if (sizable_)
        dialog.setMinimumSize(MinimumSize());
    dialog.setMouseTracking(true);
    dialog.installEventFilter(this);
    // Changing window flags hides a shown widget in Qt, so a dialog that was visible is shown
    // again.
    if (wasVisible)
        dialog.show();
    return true;
}

void CSkinWin::RefreshFrame()
{
    if (!dialog_)
        return;
    ApplyShape();
    dialog_->raise();
    Repaint();
}

void CSkinWin::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // The shape comes from the title bar, which switches between active and inactive images, so it
    // is rebuilt only when the theme shapes the window with a transparent colour.
    if (theme_.usesTran)
        ApplyShape();
    Repaint();
}

QRect CSkinWin::ButtonRect(CaptionAction action, const QSize& windowSize) const
{
    const skin::CaptionButton* button = theme_.Button(action);
    if (!button)
        return {};
    // xCoord counts from the right edge of the window: a window 400 wide with xCoord 30 puts the
    // button at x 370. Its width is one frame of the button image.
    return QRect(windowSize.width() - button->xCoord, button->yCoord, theme_.ButtonFrameWidth(*button),
                 button->image.height());
}

QRect CSkinWin::CloseRect(const QSize& windowSize) const
{
    return ButtonRect(CaptionAction::Close, windowSize);
}

QRect CSkinWin::MinimizeRect(const QSize& windowSize) const
{
    return minimizeBox_ ? ButtonRect(CaptionAction::Minimize, windowSize) : QRect();
}

QRect CSkinWin::MaximizeRect(const QSize& windowSize) const
{
    if (!maximizeBox_)
        return {};
    // A maximized window shows the theme's restore button in the maximize slot when the theme has
    // one.
    const bool restore = state_ == State::Maximized && theme_.restore;
    return ButtonRect(restore ? CaptionAction::Restore : CaptionAction::Maximize, windowSize);
}

QRect CSkinWin::IconRect() const
{
    return QRect(theme_.LeftWidth(), kIconTop, kSmallIconSize, kSmallIconSize);
}

QSize CSkinWin::MinimumSize() const
{
    // The width is the sum of the whole left, top and right images; the height is the left image's
    // height plus 20.
    return QSize(theme_.left.width() + theme_.top.width() + theme_.right.width(), theme_.left.height() + 20);
}

CSkinWin::Part CSkinWin::HitTest(const QPoint& pos, const QSize& windowSize) const
{
    // Caption buttons are tested before the icon and the sizing borders, so a button lying in the
    // border still wins.
    if (CloseRect(windowSize).contains(pos))
        return Part::Close;
    if (MinimizeRect(windowSize).contains(pos))
        return Part::Minimize;
    if (MaximizeRect(windowSize).contains(pos))
        return Part::Maximize;
    if (IconRect().contains(pos))
        return Part::SysMenu;
    const int w = windowSize.width(), h = windowSize.height();
    const int lw = theme_.LeftWidth(), rw = theme_.RightWidth(), th = theme_.TitleHeight(), bh = theme_.BottomHeight();
    // Sizing borders exist only for a sizable window that is not maximized. A point left of lw
    // within the title height counts as the top-left corner, so the corner grip runs down the
    // whole title bar.
    if (sizable_ && state_ != State::Maximized) {
        const bool left = pos.x() < lw, right = pos.x() >= w - rw;
        const bool top = pos.y() < bh, bottom = pos.y() >= h - bh;
        if (left && pos.y() < th)
            return Part::TopLeft;
        if (right && pos.y() < th)
            return Part::TopRight;
        if (left && bottom)
            return Part::BottomLeft;
        if (right && bottom)
            return Part::BottomRight;
        if (left)
            return Part::Left;
        if (right)
            return Part::Right;
        if (top)
            return Part::Top;
        if (bottom)
            return Part::Bottom;
    }
    // The caption band lies between the side borders, from kIconTop down to the title height.
    // Anything else, including the rows above kIconTop of a window without sizing borders, is
    // client area.
    if (pos.x() >= lw && pos.x() < w - rw && pos.y() >= kIconTop && pos.y() < th)
        return Part::Caption;
    return Part::Client;
}

QImage CSkinWin::ComposeTitleBar(const QSize& windowSize) const
{
    const int w = windowSize.width(), th = theme_.TitleHeight();
    const int lw = theme_.LeftWidth(), rw = theme_.RightWidth();
    // At least 1 by 1, so a window of zero width still gets a valid image.
    QImage bar(std::max(w, 1), std::max(th, 1), QImage::Format_ARGB32);
    bar.fill(Qt::transparent);
    QPainter painter(&bar);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The top strip holds active rows above inactive ones, th rows each, and the side images hold
    // active columns left of inactive ones, so the active flag picks the source offset.
    skin::DrawBorderPiece(painter, theme_.top, QRect(0, active_ ? 0 : th, theme_.top.width(), th),
                          QRect(lw, 0, w - lw - rw, th), theme_.topTopHeight, theme_.topBotHeight, Qt::Horizontal);
    const int leftRows = std::min(th, theme_.left.height()), rightRows = std::min(th, theme_.right.height());
    // The side images supply the title bar's corners: only their first th rows, at most the image
    // height, are copied here.
    painter.drawImage(QPoint(0, 0), theme_.left, QRect(active_ ? 0 : lw, 0, lw, leftRows));
    painter.drawImage(QPoint(w - rw, 0), theme_.right, QRect(active_ ? 0 : rw, 0, rw, rightRows));
    return bar;
}

void CSkinWin::ApplyShape()
{
    if (!dialog_)
        return;
    if (!theme_.usesTran) {
        if (!dialog_->mask().isEmpty())
            dialog_->clearMask();
        return;
    }
    const QSize size = dialog_->size();
    const QImage bar = ComposeTitleBar(size);
    // The mask compares every title-bar pixel with the transparent colour and is cut to the title
    // height; the whole area below the title bar is always added to the shape.
    QRegion shape(QBitmap::fromImage(bar.createMaskFromColor(theme_.transColor.rgb(), Qt::MaskInColor)));
    shape = shape.intersected(QRect(0, 0, size.width(), theme_.TitleHeight()));
    shape += QRect(0, theme_.TitleHeight(), size.width(), size.height() - theme_.TitleHeight());
    // Set only when it changed, since this runs on every resize.
    if (shape != dialog_->mask())
        dialog_->setMask(shape);
}

void CSkinWin::DrawCaptionButton(QPainter& painter, CaptionAction action, const QRect& rect, Part part) const
{
    const skin::CaptionButton* button = theme_.Button(action);
    if (!button || rect.isEmpty())
        return;
    int frame = kButtonNormal;
    // Pressed takes precedence over hover. Frames sit side by side, so frame 2 starts at twice the
    // frame width.
    if (pressed_ == part)
        frame = kButtonPressed;
    else if (hovered_ == part)
        frame = kButtonOver;
    const int frameWidth = theme_.ButtonFrameWidth(*button);
    QImage image = button->image.copy(frame * frameWidth, 0, frameWidth, button->image.height());
    if (theme_.usesTran)
        image = WithoutColour(image, theme_.transColor);
    painter.drawImage(rect.topLeft(), image);
}

void CSkinWin::PaintFrame(QPainter& painter, const QSize& windowSize) const
{
    if (!loaded_)
        return;
    const int w = windowSize.width(), h = windowSize.height(), th = theme_.TitleHeight();
    const int lw = theme_.LeftWidth(), rw = theme_.RightWidth(), bh = theme_.BottomHeight();

    // Side borders fill from the title bar down to the window bottom, and the bottom border runs
    // between them; each picks its active or inactive half as the title bar does.
    skin::DrawBorderPiece(painter, theme_.left, QRect(active_ ? 0 : lw, 0, lw, theme_.left.height()),
                          QRect(0, th, lw, h - th), theme_.leftTopHeight, theme_.leftBotHeight, Qt::Vertical);
    skin::DrawBorderPiece(painter, theme_.right, QRect(active_ ? 0 : rw, 0, rw, theme_.right.height()),
                          QRect(w - rw, th, rw, h - th), theme_.rightTopHeight, theme_.rightBotHeight, Qt::Vertical);
    skin::DrawBorderPiece(painter, theme_.bottom, QRect(0, active_ ? 0 : bh, theme_.bottom.width(), bh),
                          QRect(lw, h - bh, w - lw - rw, bh), theme_.bottomTopHeight, theme_.bottomBotHeight,
                          Qt::Horizontal);

    // The title bar is built off screen with its transparent pixels cleared, then the caption
    // buttons, icon and title are drawn into it before one copy onto the window.
    QImage bar = ComposeTitleBar(windowSize);
    if (theme_.usesTran)
        bar = WithoutColour(bar, theme_.transColor);
    {
        QPainter barPainter(&bar);
        DrawCaptionButton(barPainter, CaptionAction::Close, CloseRect(windowSize), Part::Close);
        // Drawn unconditionally: without a minimize box the rectangle is empty and
        // DrawCaptionButton returns.
        DrawCaptionButton(barPainter, CaptionAction::Minimize, MinimizeRect(windowSize), Part::Minimize);
        if (maximizeBox_) {
            const bool restore = state_ == State::Maximized && theme_.restore;
            DrawCaptionButton(barPainter, restore ? CaptionAction::Restore : CaptionAction::Maximize,
                              MaximizeRect(windowSize), Part::Maximize);
        }
        if (dialog_) {
            QIcon icon = dialog_->windowIcon();
            // Without a window icon, an icon from the program's resources is used.
            if (icon.isNull())
                icon = ui::LoadIconResource(128);
            if (!icon.isNull())
                icon.paint(&barPainter, IconRect());

            QFont font = dialog_->font();
            font.setBold(true);
            font.setPixelSize(kTitleFontPixels);
            barPainter.setFont(font);
            barPainter.setPen(active_ ? theme_.titleText : theme_.inactiveTitleText);
            // The title runs from the theme's text offsets to topBotHeight short of the right
            // edge, and is cut at a word to fit that width.
            const QRect textRect(QPoint(theme_.textShift, theme_.textShiftVert), QPoint(w - theme_.topBotHeight, th));
            const QString title = ElideAtWord(dialog_->windowTitle(), QFontMetrics(font), textRect.width());
            barPainter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        }
    }
    painter.drawImage(0, 0, bar);
}

// Each standard item stores its Command as action data and is enabled by the current state and
// boxes. The dialog's own items carry the kSysCommand property instead, which is how RunMenuAction
// tells the two apart.
std::unique_ptr<QMenu> CSkinWin::CreateWindowMenu() const
{
    auto menu = std::make_unique<QMenu>();
    const auto add = [&menu](const QString& text, Command command, bool enabled) {
        QAction* action = menu->addAction(text);
        action->setData(static_cast<int>(command));
        action->setEnabled(enabled);
        return action;
    };
    add(QStringLiteral("&Restore"), Command::Restore, state_ != State::Normal);
    add(QStringLiteral("&Move"), Command::Move, state_ == State::Normal);
    add(QStringLiteral("&Size"), Command::Size, sizable_ && state_ == State::Normal);
    add(QStringLiteral("Mi&nimize"), Command::Minimize, minimizeBox_ && state_ != State::Minimized);
    add(QStringLiteral("Ma&ximize"), Command::Maximize, maximizeBox_ && state_ != State::Maximized);
    menu->addSeparator();
    QAction* close = add(QStringLiteral("&Close\tAlt+F4"), Command::Close, true);
    QFont bold = close->font();
    bold.setBold(true);
    close->setFont(bold);
    if (const auto* dialog = qobject_cast<const ui::CDialog*>(dialog_.data())) {
        if (!dialog->SystemMenuItems().empty())
            menu->addSeparator();
        for (const ui::CDialog::SystemMenuItem& item : dialog->SystemMenuItems())
            menu->addAction(QString::fromStdU16String(item.text))->setProperty(kSysCommand, item.command);
    }
    return menu;
}

void CSkinWin::ShowWindowMenu(const QPoint& globalPos)
{
    const std::unique_ptr<QMenu> menu = CreateWindowMenu();
    QPointer<CSkinWin> self(this);
    // exec runs a nested event loop in which this object may be destroyed; the QPointer turns that
    // into a null check before the chosen action runs.
    QAction* chosen = menu->exec(globalPos);
    if (self && chosen)
        RunMenuAction(*chosen);
}

void CSkinWin::RunMenuAction(const QAction& action)
{
    const QVariant sysCommand = action.property(kSysCommand);
    if (!sysCommand.isValid()) {
        OnCommand(static_cast<Command>(action.data().toInt()));
        return;
    }
    if (auto* dialog = qobject_cast<ui::CDialog*>(dialog_.data()))
        dialog->OnSysCommand(sysCommand.toInt());
}

void CSkinWin::OnCommand(Command command)
{
    if (!dialog_)
        return;
    switch (command) {
    case Command::Restore:
        Restore();
        break;
    case Command::Move:
        // Move and size chosen from the menu start from where the pointer is now; size acts as a
        // drag of the bottom-right corner.
        if (state_ == State::Normal)
            StartTracking(Part::Caption, QCursor::pos());
        break;
    case Command::Size:
        if (sizable_ && state_ == State::Normal)
            StartTracking(Part::BottomRight, QCursor::pos());
        break;
    case Command::Minimize:
        if (minimizeBox_)
            Minimize();
        break;
    case Command::Maximize:
        if (maximizeBox_)
            Maximize();
        break;
    case Command::Close:
        dialog_->close();
        break;
    }
}

void CSkinWin::Maximize()
{
    if (state_ == State::Maximized)
        return;
    // Leaves the minimized state first so that the saved geometry is that of the shown window.
    if (state_ == State::Minimized)
        dialog_->showNormal();
    // Geometry and both size limits are saved before the limits are lifted, so Restore can put all
    // three back.
    restoreRect_ = dialog_->geometry();
    restoreMinimum_ = dialog_->minimumSize();
    restoreMaximum_ = dialog_->maximumSize();
    // A window of fixed size can still be maximized when it has a maximize box.
    dialog_->setMinimumSize(0, 0);
    dialog_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QScreen* screen = dialog_->screen();
    // Without a screen the geometry stays as it is, yet the state still becomes Maximized.
    if (screen)
        dialog_->setGeometry(screen->availableGeometry());
    state_ = State::Maximized;
    ApplyShape();
    Repaint();
}

void CSkinWin::Restore()
{
    if (state_ == State::Minimized) {
        // From Minimized, the state returns to what it was before, Normal or Maximized, without
        // touching the geometry.
        state_ = stateBeforeMinimize_;
        dialog_->showNormal();
    } else if (state_ == State::Maximized) {
        state_ = State::Normal;
        // An invalid saved rectangle leaves the geometry as it is.
        if (restoreRect_.isValid())
            dialog_->setGeometry(restoreRect_);
        dialog_->setMinimumSize(restoreMinimum_);
        dialog_->setMaximumSize(restoreMaximum_);
    }
    ApplyShape();
    Repaint();
}

void CSkinWin::Minimize()
{
    if (state_ == State::Minimized)
        return;
    // The state before minimizing is kept for Restore.
    stateBeforeMinimize_ = state_;
    state_ = State::Minimized;
    dialog_->showMinimized();
}

void CSkinWin::Repaint()
{
    if (dialog_)
        dialog_->update();
}

void CSkinWin::StartTracking(Part part, const QPointF& globalPos)
{
    QWindow* window = dialog_->windowHandle();
    bool system = false;
    // The window system's move or resize is tried first; manual tracking in OnMouseMove is the
    // fallback when there is no window handle or the request is refused.
    if (window)
        system = part == Part::Caption ? window->startSystemMove() : window->startSystemResize(EdgesOf(part));
    if (system) {
        // The window system owns the gesture from here and may not report the release.
        pressed_ = Part::None;
        return;
    }
    tracking_ = part;
    // Manual tracking measures every later move against this start point and the geometry at the
    // press.
    trackStart_ = globalPos;
    trackGeometry_ = dialog_->geometry();
    trackPos_ = dialog_->pos();
}

void CSkinWin::OnMouseMove(QMouseEvent& event)
{
    if (tracking_ != Part::None) {
        const QPoint delta = (event.globalPosition() - trackStart_).toPoint();
        if (tracking_ == Part::Caption) {
            dialog_->move(trackPos_ + delta);
            return;
        }
        QRect geometry = trackGeometry_;
        const Qt::Edges edges = EdgesOf(tracking_);
        const QSize minimum = dialog_->minimumSize();
        // Each dragged edge stops where the size would drop below the minimum. Left 100, right
        // 499, minimum width 300 and a drag of +150 put the left edge at 200, not 250.
        if (edges & Qt::LeftEdge)
            geometry.setLeft(std::min(geometry.left() + delta.x(), geometry.right() + 1 - minimum.width()));
        if (edges & Qt::RightEdge)
            geometry.setRight(std::max(geometry.right() + delta.x(), geometry.left() - 1 + minimum.width()));
        if (edges & Qt::TopEdge)
            geometry.setTop(std::min(geometry.top() + delta.y(), geometry.bottom() + 1 - minimum.height()));
        if (edges & Qt::BottomEdge)
            geometry.setBottom(std::max(geometry.bottom() + delta.y(), geometry.top() - 1 + minimum.height()));
        dialog_->setGeometry(geometry);
        return;
    }
    // Without tracking, a move only updates the hovered part, used for the caption-button
    // highlight, and the sizing cursor.
    const Part part = HitTest(event.position().toPoint(), dialog_->size());
    if (part != hovered_) {
        hovered_ = part;
        Repaint();
    }
    if (IsSizingPart(part))
        dialog_->setCursor(CursorOf(part));
    else
        dialog_->unsetCursor();
}

void CSkinWin::OnMousePress(QMouseEvent& event)
{
    const Part part = HitTest(event.position().toPoint(), dialog_->size());
    // A right click opens the window menu only over the caption and never starts a press.
    if (event.button() == Qt::RightButton) {
        if (part == Part::Caption)
            ShowWindowMenu(event.globalPosition().toPoint());
        return;
    }
    if (event.button() != Qt::LeftButton)
        return;
    pressed_ = hovered_ = part;
    Repaint();
    // A maximized window cannot be dragged by its caption; the icon opens the window menu.
    if (IsSizingPart(part) || (part == Part::Caption && state_ != State::Maximized))
        StartTracking(part, event.globalPosition());
    else if (part == Part::SysMenu)
        ShowWindowMenu(event.globalPosition().toPoint());
}

void CSkinWin::OnMouseRelease(QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return;
    // Releasing always ends manual tracking, whatever part it lands on.
    tracking_ = Part::None;
    const Part pressed = pressed_;
    pressed_ = hovered_ = Part::None;
    Repaint();
    // A caption button acts only when the pointer is released over the button it went down on.
    if (pressed != HitTest(event.position().toPoint(), dialog_->size()))
        return;
    switch (pressed) {
    case Part::Close:
        dialog_->close();
        break;
    case Part::Minimize:
        Minimize();
        break;
    case Part::Maximize:
        // The maximize slot toggles between maximizing and restoring.
        state_ == State::Maximized ? Restore() : Maximize();
        break;
    default:
        break;
    }
}

void CSkinWin::OnDoubleClick(QMouseEvent& event)
{
    // Only a sizable window toggles maximize on a caption double click.
    if (event.button() != Qt::LeftButton || !sizable_)
        return;
    if (HitTest(event.position().toPoint(), dialog_->size()) != Part::Caption)
        return;
    tracking_ = Part::None;
    state_ == State::Maximized ? Restore() : Maximize();
}

bool CSkinWin::eventFilter(QObject* watched, QEvent* event)
{
    if (!dialog_ || watched != dialog_.data())
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        // The frame is painted and the event is passed on, so the dialog's own painting runs after
        // it.
        QPainter painter(dialog_);
        PaintFrame(painter, dialog_->size());
        return false;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto& mouse = static_cast<QMouseEvent&>(*event);
        const Part part = HitTest(mouse.position().toPoint(), dialog_->size());
        // The event belongs to the frame when it falls outside the client area, or while a drag or
        // a press that began on the frame is still going on.
        const bool ours = part != Part::Client || tracking_ != Part::None || pressed_ != Part::None;
        // Moves always reach OnMouseMove for hover and tracking but are consumed only when they
        // belong to the frame; clicks in the client area go to the dialog untouched.
        if (event->type() == QEvent::MouseMove)
            OnMouseMove(mouse);
        else if (!ours)
            return false;
        else if (event->type() == QEvent::MouseButtonPress)
            OnMousePress(mouse);
        else if (event->type() == QEvent::MouseButtonRelease)
            OnMouseRelease(mouse);
        else
            OnDoubleClick(mouse);
        return ours;
    }
    case QEvent::Leave:
        // Hover is kept during tracking, since the pointer can leave the window during a drag.
        if (hovered_ != Part::None && tracking_ == Part::None) {
            hovered_ = Part::None;
            Repaint();
        }
        return false;
    case QEvent::ActivationChange:
        SetActive(dialog_->isActiveWindow());
        return false;
    case QEvent::WindowTitleChange:
        Repaint();
        return false;
    case QEvent::Resize:
        ApplyShape();
        Repaint();
        return false;
    case QEvent::WindowStateChange:
        // Minimizing or restoring done other than through Minimize and Restore is mirrored into
        // state_, keeping the state to return to.
        if (dialog_->isMinimized()) {
            if (state_ != State::Minimized) {
                stateBeforeMinimize_ = state_;
                state_ = State::Minimized;
            }
        } else if (state_ == State::Minimized) {
            state_ = stateBeforeMinimize_;
        }
        return false;
    default:
        return false;
    }
}
