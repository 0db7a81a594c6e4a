/*
 * Paints the caption band from two stored strings. Both setters store their text and call
 * update(), and paintEvent redraws the whole band each time: the title on the left and the fixed
 * text on the right, in one indented area.
 */
#include "ui/CSAPrefsStatic.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

namespace ui {

CSAPrefsStatic::CSAPrefsStatic(QWidget* parent) : QWidget(parent)
{
    // The gradient covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CSAPrefsStatic::SetWindowText(const std::u16string& text)
{
    text_ = text;
    update();
}

void CSAPrefsStatic::SetConstantText(const std::u16string& text)
{
    constantText_ = text;
    update();
}

void CSAPrefsStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect band = rect();
    // Dark at the title, fading towards the fixed text, so that the button-face coloured title stands out.
    QLinearGradient shade(band.topLeft(), band.topRight());
    shade.setColorAt(0.0, QColor(0x1F, 0x3A, 0x5F));
    shade.setColorAt(1.0, QColor(0x6F, 0x8F, 0xB5));
    painter.fillRect(band, shade);

    const QColor face = QApplication::palette().color(QPalette::Button);
    QFont title(QStringLiteral("Verdana"));
    title.setPixelSize(kTitleHeight);
    title.setWeight(static_cast<QFont::Weight>(kTitleWeight));
    painter.setFont(title);
    painter.setPen(face);
    // Both texts share this area, inset by kTextIndent on the left and on the right.
    const QRect textArea = band.adjusted(kTextIndent, 0, -kTextIndent, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdU16String(text_));

    // The fixed text uses the widget's own font in italics, not Verdana.
    QFont fixed = font();
    fixed.setItalic(true);
    painter.setFont(fixed);
    painter.setPen(face);
    painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter, QString::fromStdU16String(constantText_));
}

} // namespace ui
