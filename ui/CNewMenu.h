#pragma once
// The owner-drawn menu kit: a pop-up menu whose items carry a command id and a 16 x 16 picture, with an
// optional title drawn as a band down the menu's left side (the text turned to run upwards over a gradient).
// The kit's settings are process-wide, as they are handed over once at start-up before any menu exists.
#include <QColor>
#include <QMenu>
#include <QPixmap>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class CNewMenu : public QMenu {
    Q_OBJECT
public:
    // The kit's drawing styles are numbered 0 to 11; 2 is its initial style.
    static constexpr int kStyleCount = 12;
    static constexpr int kInitialStyle = 2;

    explicit CNewMenu(QWidget* parent = nullptr);
    ~CNewMenu() override;

    // A style number the kit does not know leaves the current style and answers false.
    static bool SetMenuDrawMode(int style);
    static int GetMenuDrawMode();
    // false: a disabled item under the mouse is drawn without the selection highlight.
    static void SetSelectDisableMode(bool select);
    static bool GetSelectDisableMode();
    // true: highlighted and disabled items show pre-computed variants of their picture, not the plain one.
    static void SetGloom(bool gloom);
    static bool GetGloom();
    // true: the key names of the owner's keyboard accelerators are added to item texts.
    static void SetAcceleratorsDraw(bool draw);
    static bool GetAcceleratorsDraw();

    QAction* AppendItem(const std::u16string& text, int commandId, const QPixmap& picture = QPixmap());
    QAction* AppendPopup(const std::u16string& text, std::unique_ptr<CNewMenu> popup);
    void AppendSeparator();

    // The side title band; an empty title removes it.
    void SetMenuTitle(const std::u16string& title);
    std::u16string GetMenuTitle() const;
    int TitleBandWidth() const;

    // The command id an item was inserted with; 0 for separators and pop-up items.
    static int CommandId(const QAction* action);
    // Shows the menu with its top-left corner at `pos` and returns the chosen command id, 0 when none.
    int TrackPopupMenu(const QPoint& pos);

    // The band's colours: the active caption colour at the bottom, blended towards the menu at the top.
    static QColor CaptionColor();
    QColor BandFadeColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateMargins();

    std::u16string title_;
    std::vector<std::unique_ptr<CNewMenu>> popups_;
};

} // namespace ui
