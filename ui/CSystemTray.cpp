#include "ui/CSystemTray.h"

namespace ui {

CSystemTray::CSystemTray() = default;

CSystemTray::~CSystemTray()
{
    RemoveIcon();
}

bool CSystemTray::IsDocked() const
{
    return icon_ && QSystemTrayIcon::isSystemTrayAvailable();
}

bool CSystemTray::Create(const QIcon& icon, const std::u16string& tip, unsigned id, Callback callback)
{
    RemoveIcon();
    // Made whether or not a tray is there now: a tray that starts later (a panel after the log-in programs, a
    // tray host started by hand) gets the icon the moment it appears.
    auto trayIcon = std::make_unique<QSystemTrayIcon>(icon);
    trayIcon->setToolTip(QString::fromStdU16String(tip));
    // No setContextMenu: it would open on other triggers too; the owner builds its menu on the right press.
    connect(trayIcon.get(), &QSystemTrayIcon::activated, this, &CSystemTray::OnActivated);
    trayIcon->show();
    if (!trayIcon->isVisible())
        return false;
    icon_ = std::move(trayIcon);
    id_ = id;
    callback_ = std::move(callback);
    return true;
}

void CSystemTray::Modify(const QIcon& icon, const std::u16string& tip)
{
    if (!icon_)
        return;
    icon_->setIcon(icon);
    icon_->setToolTip(QString::fromStdU16String(tip));
}

void CSystemTray::RemoveIcon()
{
    if (!icon_)
        return;
    icon_->hide();
    icon_.reset();
    callback_ = nullptr;
}

void CSystemTray::SetTip(const std::u16string& tip)
{
    if (icon_)
        icon_->setToolTip(QString::fromStdU16String(tip));
}

long CSystemTray::MouseMessageFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        return WM_RBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONUP;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return 0;
}

void CSystemTray::OnActivated(QSystemTrayIcon::ActivationReason reason)
{
    const long message = MouseMessageFor(reason);
    if (message != 0 && callback_) {
        // A copy: the callback may end the owner and with it this object's callback.
        const Callback callback = callback_;
        callback(id_, message);
    }
}

} // namespace ui
