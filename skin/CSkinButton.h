#pragma once
// The skinned look and input of one push button: drawn from the theme's button picture, shaped by its magenta
// pixels, clicks sent under the button's id to the dialog that owns the button (its nearest dialog parent, a
// page inside a host included), as an ordinary button's click goes. Lives as a child of its button.
#include <QColor>
#include <QImage>
#include <QObject>
#include <memory>

#include "skin/CMyBitmap.h"

class QPainter;
class QPushButton;

namespace ui {
class CDialog;
}

class CSkinButton : public QObject {
    Q_OBJECT
public:
    // Frames of the button picture.
    enum Frame { kNormal = 0, kPressed = 1, kDisabled = 2, kOver = 3 };

    CSkinButton(QPushButton& button, ui::CDialog& dialog, const CMyBitmap& bitmap, const QColor& faceColour,
                const QColor& textColour);

    static int ChooseFrame(bool enabled, bool over, bool pressed, bool focused);
    static constexpr QRgb kDisabledText = 0xFF646464; // 100 100 100

    int CurrentFrame() const;
    // Whether Enter would press this button now: it has the focus, or it is the default button and no other push
    // button has the focus. Such a button is marked with the theme's strong outline.
    bool PressedByEnter() const;
    // The default button's mark and the focus cue are drawn in this colour.
    QColor MarkColour() const { return mark_; }
    bool IsOver() const { return over_; }
    bool IsPressed() const { return pressed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Refresh();
    void Paint();
    void PaintMarks(QPainter& painter) const;
    void SetOver(bool over);
    void Press();
    void Release();
    bool InShape(const QPoint& pos) const;
    ui::CDialog& OwningDialog() const;

    QPushButton& button_;
    ui::CDialog& dialog_;
    std::shared_ptr<const skin::ButtonPicture> picture_;
    QColor face_, text_;
    QColor mark_; // the default button's outline and the focus cue
    bool over_ = false, pressed_ = false;
    int shownFrame_ = -1;
    QImage shown_;
};
