#pragma once
// The agent's main window: never shown, it holds the session block, the tray icon and the vault connection
// for the whole run, and handles the tray menu's commands.
#include <QIcon>
#include <QTimer>
#include <memory>
#include <optional>

#include "agent/WardenCommands.h"
#include "core/MasterKeyStore.h"
#include "core/SessionKeyMapping.h"
#include "ui/CDialog.h"
#include "ui/CNewMenu.h"
#include "ui/CSystemTray.h"

class QSocketNotifier;
namespace platform {
class CommandChannel;
class DesktopIdleClock;
class DesktopSessionWatch;
enum class SessionEnd;
} // namespace platform

class CWardenDlg : public ui::CDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr unsigned kTrayIconId = 129;

    // Command ids of the tray menu.
    static constexpr int ID_HOMEPAGE = 32771, ID_ABOUT = 32773, ID_EDIT = 32774, ID_EXIT = 32775, ID_OPTIONS = 32777,
                         ID_LOGON = 32778, ID_ONLINE_HELP = 32781, ID_SUPPORT = 32782;

    // The tray icon's tip, and with it the icon (128 logged on, 141 logged off), follow the session block.
    static constexpr const char16_t* kTipLoggedOn = u"Orvanta - logged on";
    static constexpr const char16_t* kTipLoggedOff = u"Orvanta - logged off";
    // How often the block is looked at: a logon happens in another program, which tells nobody.
    static constexpr int kTrayStateMs = 1000;
    static constexpr const char16_t* kMenuTitle = u"Orvanta";
    static constexpr const char16_t* kExitQuestion =
        u"If you exit Orvanta Daemon,it will cannot work,are you sure to do this?";
    static constexpr const char16_t* kCaption = u"Orvanta";
    // Followed by the block's path and the reason.
    static constexpr const char16_t* kNoBlockMessage = u"Orvanta Daemon cannot create its session block: ";
    static constexpr const char16_t* kInformationCaption = u"Orvanta Information";
    // Said once to a user whose desktop shows no tray icon.
    static constexpr const char16_t* kNoTrayNotice =
        u"Orvanta Daemon is running, but this desktop shows no tray icon.\n\n"
        u"Its commands are in the menu of the Orvanta entry of your applications (Logon, Log off, Edit, "
        u"Options), and starting Orvanta again opens its menu. In a terminal: orvanta logon, orvanta logoff.";
    // A desktop's tray may start after the agent (a panel after the log-in programs): it gets this long.
    static constexpr int kTrayWaitMs = 60000;
    // The registry value (HKEY_CURRENT_USER "Software\Orvanta", REG_DWORD 1) that records the notice was said.
    static constexpr const char16_t* kNoTrayNoticeValue = u"NoTrayNoticeShown";

    explicit CWardenDlg(QWidget* parent = nullptr);
    ~CWardenDlg() override;

    bool OnInitDialog() override;
    void setVisible(bool visible) override;

    // The tray icon's notification: lParam is the mouse message. Only a right-button press opens the menu.
    long OnTrayCallback(unsigned wParam, long lParam);
    // The menu as it would open now; its logon item reads the session block at this moment.
    std::unique_ptr<ui::CNewMenu> BuildTrayMenu() const;
    void OnCommand(int id);
    // Asked to end from outside (a termination signal): the open menu or message box goes, then the window.
    void EndOnSignal();

    // A command of a second start (or of this start, run once the start-up is over).
    void OnDesktopCommand(WardenCommands::Command command);
    void SetStartCommand(WardenCommands::Command command) { startCommand_ = command; }
    // The desktop says the session goes out of reach (lock, suspend): logs off when the settings say so.
    void OnSessionEnd(platform::SessionEnd end);
    // Logs off exactly as the menu's Log off does (the whole block zeroed) and shows it on the icon.
    void LogOff();
    // The icon's tip tells whether someone is logged on.
    bool HasCommandChannel() const { return channel_ != nullptr; }
    // Once the tray has had its time: without one, says once (for good) where the commands are.
    void SayWhenNoTray();

    const QIcon& ApplicationIcon() const { return icon_; }
    const QIcon& LoggedOffIcon() const { return loggedOffIcon_; }
    const ui::CSystemTray& TrayIcon() const { return trayIcon_; }
    // Shows the session block's state in the tray icon and its tip, when it changed since last shown.
    void RefreshTrayState();
    bool HasTrayIcon() const { return trayIcon_.IsAdded(); }
    bool HasSessionBlock() const { return sessionBlock_ != nullptr; }

protected:
    // Step five of the start-up; the block exists (or failed) before it and the vault is opened after it.
    virtual void AddTrayIcon();
    void showEvent(QShowEvent* event) override;

private:
    void ShowTrayMenu();
    void OnLogon();
    void OnExit();
    void ListenForCommands();
    void OnCommandWaiting();
    void WatchDesktop();
    void CheckIdle();

    QIcon icon_;
    QIcon loggedOffIcon_;
    std::optional<bool> trayLoggedOn_; // the state the icon shows
    QTimer trayState_;
    // Declared before the tray icon so that the icon goes first and the block is held until the very end.
    SessionKeyMapping::Handle sessionBlock_;
    ui::CSystemTray trayIcon_;
    bool showPermission_ = false;
    bool tracking_ = false; // a menu is open: further presses on the icon wait for it
    MasterKeyStore vault_;  // closed first when the window ends
    std::unique_ptr<platform::CommandChannel> channel_;
    std::unique_ptr<QSocketNotifier> channelNotifier_;
    std::unique_ptr<platform::DesktopSessionWatch> sessionWatch_;
    std::unique_ptr<platform::DesktopIdleClock> idleClock_; // made when idle log-off is first on
    QTimer idleTimer_;
    std::optional<WardenCommands::Command> startCommand_;
};
