#pragma once
// The tray icon kit: one notification-area icon with its tip, whose mouse events reach the owner as the
// mouse messages the notification area would send. Without a system tray the icon waits and docks as soon as
// one appears.
#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

namespace ui {

// The mouse messages of a tray notification (lParam).
inline constexpr long WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
                      WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_MBUTTONUP = 0x0208;

class CSystemTray : public QObject {
    Q_OBJECT
public:
    // wParam: the icon's id; lParam: the mouse message.
    using Callback = std::function<void(unsigned id, long message)>;

    CSystemTray();
    ~CSystemTray() override; // removes the icon when it was added

    // Adds the icon, now or, while no system tray runs, when one starts; false (nothing added) when the icon
    // cannot be made at all.
    [[nodiscard]] bool Create(const QIcon& icon, const std::u16string& tip, unsigned id, Callback callback);
    // Shows another icon and tip in place of the current ones (nothing happens before Create).
    void Modify(const QIcon& icon, const std::u16string& tip);
    void RemoveIcon();
    // Changes the tip of the icon (nothing without one).
    void SetTip(const std::u16string& tip);
    bool IsAdded() const { return icon_ != nullptr; }
    // Added, and a system tray runs to show it.
    bool IsDocked() const;
    // The icon as the tray shows it, for those who need to look at it.
    const QSystemTrayIcon* Icon() const { return icon_.get(); }

    // What the notification area would report for a Qt activation: a right-button press opens context
    // menus, so it is the only one that maps to WM_RBUTTONDOWN.
    static long MouseMessageFor(QSystemTrayIcon::ActivationReason reason);

private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QSystemTrayIcon> icon_;
    unsigned id_ = 0;
    Callback callback_;
};

} // namespace ui
