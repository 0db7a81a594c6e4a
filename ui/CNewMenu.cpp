/*
 * A QMenu subclass whose static setters write one process-wide KitSettings record. Each menu
 * installs a MenuStyle proxy that answers the disabled-item hint from that record on every query.
 * AppendItem builds a QIcon with normal, darkened active and faded disabled pixmaps (or the plain
 * picture three times without gloom) and stores the command id in the action's data, which
 * CommandId reads back after exec. A non-empty title reserves a left content margin of a bold
 * line's height plus 8 pixels, which paintEvent fills after QMenu has painted.
 */
#include "ui/CNewMenu.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOption>

namespace ui {

namespace {

// Gloom and accelerator display are read when an item is appended, so changing them later leaves
// existing items as they were.
struct KitSettings {
    int style = CNewMenu::kInitialStyle;
    bool selectDisabled = true;
    bool gloom = true;
    bool acceleratorsDraw = true;
};

KitSettings& Settings()
{
    static KitSettings settings;
    return settings;
}

// The selection switch is exactly Qt's "may a disabled item become the active one" hint.
class MenuStyle : public QProxyStyle {
public:
    // Settings() is read on each query, so a change reaches menus that already exist.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled)
            return Settings().selectDisabled ? 1 : 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// darker(118) divides the brightness by 1.18: a value of 236 becomes 200; the pixel's own alpha is
// written back unchanged.
QImage Gloomed(const QPixmap& picture)
{
    // Highlighted: the picture a little darker, as if under the selection's shade.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(line[x]).darker(118);
            line[x] = qRgba(c.red(), c.green(), c.blue(), qAlpha(line[x]));
        }
    }
    return image;
}

QImage Faded(const QPixmap& picture)
{
    // Disabled: grey, lighter and half transparent.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Maps grey 0 to 255 onto 128 to 255: a black opaque pixel becomes grey 128 with alpha
            // 127.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) / 2);
        }
    }
    return image;
}

QIcon PictureIcon(const QPixmap& picture)
{
    QIcon icon;
    // A null picture gives an empty icon, so the item shows no picture.
    if (picture.isNull())
        return icon;
    icon.addPixmap(picture, QIcon::Normal);
    if (Settings().gloom) {
        icon.addPixmap(QPixmap::fromImage(Gloomed(picture)), QIcon::Active);
        icon.addPixmap(QPixmap::fromImage(Faded(picture)), QIcon::Disabled);
    } else {
        icon.addPixmap(picture, QIcon::Active);
        icon.addPixmap(picture, QIcon::Disabled);
    }
    return icon;
}

// Per channel, t 0 gives a and t 1 gives b; the result is opaque, as alpha is not blended.
QColor Blend(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

} // namespace

CNewMenu::CNewMenu(QWidget* parent) : QMenu(parent)
{
    // Parented to the menu so it is deleted with it; setStyle takes no ownership.
    auto* style = new MenuStyle;
    style->setParent(this);
    setStyle(style);
}

CNewMenu::~CNewMenu() = default;

bool CNewMenu::SetMenuDrawMode(int style)
{
    if (style < 0 || style >= kStyleCount)
        return false;
    Settings().style = style;
    return true;
}

int CNewMenu::GetMenuDrawMode()
{
    return Settings().style;
}

void CNewMenu::SetSelectDisableMode(bool select)
{
    Settings().selectDisabled = select;
}

bool CNewMenu::GetSelectDisableMode()
{
    return Settings().selectDisabled;
}

void CNewMenu::SetGloom(bool gloom)
{
    Settings().gloom = gloom;
}

bool CNewMenu::GetGloom()
{
    return Settings().gloom;
}

void CNewMenu::SetAcceleratorsDraw(bool draw)
{
    Settings().acceleratorsDraw = draw;
}

bool CNewMenu::GetAcceleratorsDraw()
{
    return Settings().acceleratorsDraw;
}

QAction* CNewMenu::AppendItem(const std::u16string& text, int commandId, const QPixmap& picture)
{
    QAction* action = addAction(PictureIcon(picture), QString::fromStdU16String(text));
    // An id of 0 cannot be told apart from a separator or no choice in CommandId.
    action->setData(commandId);
    action->setIconVisibleInMenu(true);
    action->setShortcutVisibleInContextMenu(Settings().acceleratorsDraw);
    return action;
}

QAction* CNewMenu::AppendPopup(const std::u16string& text, std::unique_ptr<CNewMenu> popup)
{
    popup->setTitle(QString::fromStdU16String(text));
    QAction* action = addMenu(popup.get());
    // addMenu takes no ownership, so the menu keeps each pop-up alive in popups_.
    popups_.push_back(std::move(popup));
    return action;
}

void CNewMenu::AppendSeparator()
{
    addSeparator();
}

void CNewMenu::SetMenuTitle(const std::u16string& title)
{
    title_ = title;
    UpdateMargins();
    update();
}

std::u16string CNewMenu::GetMenuTitle() const
{
    return title_;
}

int CNewMenu::TitleBandWidth() const
{
    if (title_.empty())
        return 0;
    QFont bold = font();
    bold.setBold(true);
    // With a bold line height of 16 the band is 24 pixels wide.
    return QFontMetrics(bold).height() + 8;
}

int CNewMenu::CommandId(const QAction* action)
{
    if (!action || action->isSeparator() || action->menu())
        return 0;
    return action->data().toInt();
}

int CNewMenu::TrackPopupMenu(const QPoint& pos)
{
    // Where there is no room right of or below the point, the menu opens left of or above it, so that it never
    // lies under the point itself (a tray icon's menu would otherwise cover the icon and take the next click).
    QPoint at = pos;
    // A point outside every screen leaves the menu at pos. Example: screen 1920 wide, pos.x 1800,
    // menu 200 wide: 2000 > 1920, so x becomes 1600.
    if (const QScreen* screen = QGuiApplication::screenAt(pos)) {
        const QRect area = screen->availableGeometry();
        const QSize size = sizeHint();
        if (pos.x() + size.width() > area.x() + area.width())
            at.setX(pos.x() - size.width());
        if (pos.y() + size.height() > area.y() + area.height())
            at.setY(pos.y() - size.height());
    }
    return CommandId(exec(at));
}

QColor CNewMenu::CaptionColor()
{
    // A fixed colour, not taken from the palette.
    return QColor(0x1E, 0x3A, 0x5F);
}

QColor CNewMenu::BandFadeColor() const
{
    const QColor menu = palette().color(QPalette::Window);
    const QColor window = palette().color(QPalette::Base);
    // Kept closer to the caption colour than a plain mix, so the title stays readable where it ends.
    return Blend(CaptionColor(), Blend(menu, window, 0.5), 0.55);
}

void CNewMenu::UpdateMargins()
{
    // The left margin moves the items right by the band width so the band never covers them; width
    // 0 removes it.
    setContentsMargins(TitleBandWidth(), 0, 0, 0);
}

void CNewMenu::changeEvent(QEvent* event)
{
    // A font or style change alters the bold line height, so the margin is recomputed before Qt
    // relays out.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        UpdateMargins();
    QMenu::changeEvent(event);
}

void CNewMenu::paintEvent(QPaintEvent* event)
{
    // The base menu paints first, so the band is drawn over its left margin.
    QMenu::paintEvent(event);
    const int band = TitleBandWidth();
    if (band == 0)
        return;

    const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this);
    // Inside the panel frame: band width wide, the full height less the frame above and below.
    const QRect area(frame, frame, band, height() - 2 * frame);
    QPainter painter(this);
    QLinearGradient gradient(area.bottomLeft(), area.topLeft());
    gradient.setColorAt(0, CaptionColor());
    gradient.setColorAt(1, BandFadeColor());
    painter.fillRect(area, gradient);

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::white); // the caption text colour
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A quarter turn to the left: the title runs upwards, centred along the band.
    painter.translate(area.center().x() + 1, area.center().y());
    painter.rotate(-90);
    const QRect text(-area.height() / 2, -area.width() / 2, area.height(), area.width());
    painter.drawText(text, Qt::AlignCenter, QString::fromStdU16String(title_));
}

} // namespace ui
