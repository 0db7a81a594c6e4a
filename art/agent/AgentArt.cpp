// Draws the agent's icon and menu pictures and the about window's product picture into the resource folders, and
// the agent's desktop icon at each size of the hicolor theme into setup/icons.
// Usage: agent_art <source root>
#include "ArtKit.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

namespace {

using namespace artkit;

// The agent's outlines take a deeper gold than the program icons: its pictures are mostly small.
const QColor kDeepGold(0xA8, 0x82, 0x2E);

// The shield's colours: blue with a golden keyhole while someone is logged on (and for the program itself), slate
// grey with a dull keyhole while nobody is.
struct ShieldColours {
    QColor top, bottom, rim, keyTop, keyBottom, keyLine;
};
const ShieldColours kLoggedOn{kLightBlue, kDeepBlue, kTeal, kGold, kDarkGold, kDeepGold};
const ShieldColours kLoggedOff{QColor(0x8A, 0x94, 0x9E), QColor(0x4E, 0x57, 0x60), QColor(0xB4, 0xBC, 0xC4),
                               QColor(0xD8, 0xDC, 0xE0), QColor(0x9A, 0xA2, 0xAA), QColor(0x5E, 0x66, 0x6E)};

// The suite's motif: a rounded shield with a keyhole, in unit coordinates scaled to `size`.
void Shield(QPainter& p, int size, const ShieldColours& colours = kLoggedOn)
{
    const double s = size;
    QPainterPath shield;
    shield.moveTo(0.5 * s, 0.04 * s);
    shield.cubicTo(0.64 * s, 0.13 * s, 0.78 * s, 0.15 * s, 0.91 * s, 0.15 * s);
    shield.lineTo(0.91 * s, 0.47 * s);
    shield.cubicTo(0.91 * s, 0.72 * s, 0.73 * s, 0.87 * s, 0.5 * s, 0.97 * s);
    shield.cubicTo(0.27 * s, 0.87 * s, 0.09 * s, 0.72 * s, 0.09 * s, 0.47 * s);
    shield.lineTo(0.09 * s, 0.15 * s);
    shield.cubicTo(0.22 * s, 0.15 * s, 0.36 * s, 0.13 * s, 0.5 * s, 0.04 * s);
    shield.closeSubpath();

    QLinearGradient body(0, 0, 0, s);
    body.setColorAt(0, colours.top);
    body.setColorAt(1, colours.bottom);
    p.setPen(QPen(colours.bottom.darker(130), size >= 32 ? s / 40 : 1.0));
    p.setBrush(body);
    p.drawPath(shield);

    if (size >= 32) {
        // A thin teal rim inside the edge gives the bigger sizes some depth.
        p.save();
        p.translate(0.5 * s, 0.5 * s);
        p.scale(0.86, 0.86);
        p.translate(-0.5 * s, -0.5 * s);
        p.setPen(QPen(colours.rim, s / 36));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shield);
        p.restore();
    }

    // The smallest size gets a bolder keyhole so that it still reads at 16 pixels.
    const bool small = size < 32;
    const double r = (small ? 0.17 : 0.13) * s;
    const double spread = small ? 0.13 : 0.10;
    const QPolygonF stem({QPointF(0.45 * s, 0.46 * s), QPointF((0.5 - spread) * s, 0.78 * s),
                          QPointF((0.5 + spread) * s, 0.78 * s), QPointF(0.55 * s, 0.46 * s)});
    p.setPen(size >= 32 ? QPen(colours.keyLine, s / 64) : Qt::NoPen);
    if (&colours == &kLoggedOn) {
        p.setBrush(GoldBrush(0.28 * s, 0.76 * s));
    } else {
        QLinearGradient key(0, 0.28 * s, 0, 0.76 * s);
        key.setColorAt(0, colours.keyTop);
        key.setColorAt(1, colours.keyBottom);
        p.setBrush(key);
    }
    p.drawPath(KeyholePath(QPointF(0.5 * s, 0.41 * s), r, stem));
}

// Menu pictures: 16 x 16, drawn on the pixel grid so they stay crisp.
void About(QPainter& p)
{
    p.setPen(QPen(kDeepBlue, 1));
    p.setBrush(kLightBlue);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6.8, 3, 2.4, 2.4));
    p.drawRoundedRect(QRectF(6.9, 6.5, 2.2, 6.5), 0.6, 0.6);
}

void Edit(QPainter& p)
{
    p.translate(8, 8);
    p.rotate(135); // tip towards the lower left, as a hand holds it
    p.setPen(QPen(kDeepBlue, 1));
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(-4.5, -2, 8, 4)); // body
    p.setBrush(kGold);
    p.drawRect(QRectF(-7, -2, 2.5, 4)); // ferrule
    QPainterPath tip;
    tip.moveTo(3.5, -2);
    tip.lineTo(7.5, 0);
    tip.lineTo(3.5, 2);
    tip.closeSubpath();
    p.setBrush(kSurface);
    p.drawPath(tip);
    p.setPen(Qt::NoPen);
    p.setBrush(kText);
    QPainterPath lead;
    lead.moveTo(6, -0.75);
    lead.lineTo(7.6, 0);
    lead.lineTo(6, 0.75);
    lead.closeSubpath();
    p.drawPath(lead);
}

void Exit(QPainter& p)
{
    QPen pen(kDeepBlue, 2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // An open ring with the gap at the top, and the switch bar through the gap.
    p.drawArc(QRectF(2.5, 3.5, 11, 11), 125 * 16, 290 * 16);
    pen.setColor(kTeal);
    p.setPen(pen);
    p.drawLine(QPointF(8, 1.5), QPointF(8, 7.5));
}

void Homepage(QPainter& p)
{
    QPainterPath roof;
    roof.moveTo(8, 1.5);
    roof.lineTo(15, 8);
    roof.lineTo(1, 8);
    roof.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kLightBlue);
    p.drawRect(QRectF(11, 2.5, 2, 4)); // chimney, behind the roof
    p.setPen(QPen(kDeepBlue, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(kSurface);
    p.drawRect(QRectF(3.5, 7.5, 9, 7));
    p.setBrush(kDeepBlue);
    p.drawPath(roof);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawRect(QRectF(6.5, 10, 3, 4.5)); // door
}

void Key(QPainter& p)
{
    QPainterPath key;
    key.addEllipse(QPointF(4.5, 8), 3.8, 3.8);
    key.addRect(QRectF(7.5, 6.8, 7.5, 2.4)); // shaft
    key.addRect(QRectF(11.2, 9, 1.6, 3));    // tooth
    key.addRect(QRectF(13.4, 9, 1.6, 2.2));  // tooth
    QPainterPath hole;
    hole.addEllipse(QPointF(4.2, 8), 1.4, 1.4);
    key = key.simplified().subtracted(hole);
    p.setPen(QPen(kDeepGold, 1));
    p.setBrush(GoldBrush(4, 12, 110, 110));
    p.drawPath(key);
}

void Options(QPainter& p)
{
    QPainterPath gear;
    const QPointF c(8, 8);
    gear.addEllipse(c, 5.2, 5.2);
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRect(QRectF(-1.3, -7.4, 2.6, 3));
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(i * 45.0);
        gear = gear.united(t.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(c, 2.1, 2.1);
    gear = gear.subtracted(hole);
    p.setPen(QPen(kDeepBlue, 0.9));
    p.setBrush(kLightBlue);
    p.drawPath(gear);
}

void Question(QPainter& p)
{
    p.setPen(QPen(kTeal.darker(130), 1));
    p.setBrush(kTeal);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0.5, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
}

void Envelope(QPainter& p)
{
    p.setPen(QPen(kDeepBlue, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(kSurface);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    QPainterPath flap;
    flap.moveTo(1.5, 3.5);
    flap.lineTo(8, 9);
    flap.lineTo(14.5, 3.5);
    p.setBrush(kGrey);
    p.drawPath(flap);
    p.setPen(QPen(kGold, 1.2));
    p.drawLine(QPointF(2.5, 11.5), QPointF(6, 8.5));
    p.drawLine(QPointF(13.5, 11.5), QPointF(10, 8.5));
}

// The shield drawn for one size: each size has its own weights (see Shield).
QImage Icon(int size)
{
    return Render(size, size, [size](QPainter& p) { Shield(p, size); });
}

// The tray icon while nobody is logged on (icon 141): the same shield, greyed.
QImage LoggedOffIcon(int size)
{
    return Render(size, size, [size](QPainter& p) { Shield(p, size, kLoggedOff); });
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QString agent = root + QStringLiteral("/agent/res/");
    const QString about = root + QStringLiteral("/about/res/");

    bool ok = true;
    const QImage icon48 = Icon(48), icon32 = Icon(32), icon16 = Icon(16);
    for (const QString& folder : {agent, about}) {
        ok &= Save(icon48, folder + QStringLiteral("icons/128.png"));
        ok &= Save(icon32, folder + QStringLiteral("icons/128-32.png"));
        ok &= Save(icon16, folder + QStringLiteral("icons/128-16.png"));
    }
    ok &= Save(LoggedOffIcon(48), agent + QStringLiteral("icons/141.png"));
    ok &= Save(LoggedOffIcon(32), agent + QStringLiteral("icons/141-32.png"));
    ok &= Save(LoggedOffIcon(16), agent + QStringLiteral("icons/141-16.png"));
    ok &= Save(Icon(96), about + QStringLiteral("bitmaps/130.png"));
    ok &= SaveDesktopIcons(root + QStringLiteral("/setup/icons"), QStringLiteral("Warden"), Icon);

    const struct {
        int id;
        void (*draw)(QPainter&);
    } pictures[] = {{132, About}, {134, Edit},    {135, Exit},     {136, Homepage},
                    {137, Key},   {138, Options}, {139, Question}, {140, Envelope}};
    for (const auto& picture : pictures)
        ok &= Save(Render(16, 16, picture.draw), agent + QStringLiteral("bitmaps/%1.png").arg(picture.id));
    return ok ? 0 : 1;
}
