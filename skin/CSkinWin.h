#pragma once
// The skinned window frame: title bar, borders and caption buttons drawn from the theme around a frameless
// dialog's client area, with its own hit testing, move and size, emulated maximize and the window menu.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>

#include "skin/SkinTheme.h"

class QAction;
class QMenu;
class QMouseEvent;
class QPainter;

namespace ui {
class CDialog;
}

class CSkinWin : public QObject {
    Q_OBJECT
public:
    enum class Part {
        None,
        Client,
        Close,
        Minimize,
        Maximize,
        SysMenu,
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
        Left,
        Right,
        Top,
        Bottom,
        Caption
    };
    enum class State { Normal, Maximized, Minimized };
    enum class Command { Restore, Move, Size, Minimize, Maximize, Close };

    static constexpr int kIconTop = 5;
    static constexpr int kSmallIconSize = 16;

    CSkinWin();
    ~CSkinWin() override;

    // Loading again replaces the previous theme; on failure the frame is left unskinned.
    [[nodiscard]] bool LoadSkin(const std::u16string& themePath);
    bool IsLoaded() const { return loaded_; }
    const skin::FrameTheme& Theme() const { return theme_; }

    // Takes over the dialog's frame: frameless window, frame margins, painting and input. Needs a loaded theme.
    [[nodiscard]] bool InstallSkin(ui::CDialog& dialog);
    // Recomputes shape and repaints, as a frame change would.
    void RefreshFrame();

    // The window's style as it was before the frame was taken over.
    bool IsSizable() const { return sizable_; }
    bool HasMinimizeBox() const { return minimizeBox_; }
    bool HasMaximizeBox() const { return maximizeBox_; }
    void SetStyle(bool sizable, bool minimizeBox, bool maximizeBox);

    State WindowState() const { return state_; }
    bool IsActive() const { return active_; }
    void SetActive(bool active);

    // Geometry in window coordinates for a window of the given size.
    QRect ButtonRect(skin::CaptionAction action, const QSize& windowSize) const;
    QRect CloseRect(const QSize& windowSize) const;
    QRect MinimizeRect(const QSize& windowSize) const; // empty without a minimize box
    QRect MaximizeRect(const QSize& windowSize) const; // maximize or restore; empty without a maximize box
    QRect IconRect() const;
    QSize MinimumSize() const;
    Part HitTest(const QPoint& pos, const QSize& windowSize) const;

    // The frame drawn for a window of the given size and title (title bar, borders, caption buttons, icon, text).
    void PaintFrame(QPainter& painter, const QSize& windowSize) const;

    // The window menu: the frame's commands, then the dialog's own items, which reach it as system commands.
    std::unique_ptr<QMenu> CreateWindowMenu() const;
    void RunMenuAction(const QAction& action);
    void OnCommand(Command command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyShape();
    void Repaint();
    QImage ComposeTitleBar(const QSize& windowSize) const;
    void DrawCaptionButton(QPainter& painter, skin::CaptionAction action, const QRect& rect, Part part) const;
    void OnMouseMove(QMouseEvent& event);
    void OnMousePress(QMouseEvent& event);
    void OnMouseRelease(QMouseEvent& event);
    void OnDoubleClick(QMouseEvent& event);
    void StartTracking(Part part, const QPointF& globalPos);
    void ShowWindowMenu(const QPoint& globalPos);
    void Maximize();
    void Restore();
    void Minimize();

    skin::FrameTheme theme_;
    bool loaded_ = false;
    // The window the frame is installed on; after installing only its QWidget side is needed, which stays
    // valid while the dialog is being destroyed.
    QPointer<QWidget> dialog_;
    bool sizable_ = false, minimizeBox_ = false, maximizeBox_ = false;
    bool active_ = true;
    State state_ = State::Normal;
    State stateBeforeMinimize_ = State::Normal;
    Part pressed_ = Part::None;
    Part hovered_ = Part::None;
    QRect restoreRect_;
    QSize restoreMinimum_, restoreMaximum_;
    // Move and size by hand where the window system offers no tracking of its own.
    Part tracking_ = Part::None;
    QPointF trackStart_;
    QRect trackGeometry_;
    QPoint trackPos_; // move() places the frame, which geometry() does not include
};
