#include "agent/CWardenDlg.h"

#include <QApplication>
#include <QCursor>
#include <QShowEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "agent/WardenLinks.h"
#include "core/LaunchTool.h"
#include "core/SecuritySettings.h"
#include "core/VaultPaths.h"
#include "platform/CommandChannel.h"
#include "platform/DesktopSession.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "ui/Resources.h"

namespace {

using namespace ui;
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;

const DialogTemplate& WardenTemplate()
{
    static const DialogTemplate dialog{
        CWardenDlg::IDD,
        u"Warden",
        kMainDialogStyle,
        u"MS Shell Dlg",
        8,
        320,
        200,
        {
            {IDOK, kButtonClass, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 263, 7, 50, 14},
            {IDCANCEL, kButtonClass, u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 263, 23, 50, 14},
            {IDC_STATIC, kStaticClass, u"Orvanta tray agent", kChild | SS_LEFT, 10, 96, 300, 8},
        },
    };
    return dialog;
}

// An icon in its three sizes, so that the tray and the window pick the one drawn for their size: 128 is the
// application's (and the tray's while logged on), 141 the tray's while nobody is logged on.
QIcon LoadSizedIcon(int id)
{
    QIcon icon = ui::LoadIconResource(id);
    for (const char* size : {"32", "16"})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(id).arg(QLatin1String(size)));
    return icon;
}

} // namespace

CWardenDlg::CWardenDlg(QWidget* parent)
    : ui::CDialog(WardenTemplate(), parent), icon_(LoadSizedIcon(128)), loggedOffIcon_(LoadSizedIcon(141))
{
    trayState_.setInterval(kTrayStateMs);
    connect(&trayState_, &QTimer::timeout, this, [this] { RefreshTrayState(); });
}

CWardenDlg::~CWardenDlg() = default;

bool CWardenDlg::OnInitDialog()
{
    ui::CDialog::OnInitDialog();
    SetIcon(icon_);

    std::string whyNot;
    sessionBlock_ = SessionKeyMapping::Create(whyNot);
    if (!sessionBlock_) {
        // Without a block no tool could ever log on; say why (another user may have taken its place) and end.
        platform::ShowMessage(nullptr, kNoBlockMessage + platform::FromNative(whyNot), kCaption,
                              platform::MsgIcon::Error);
        EndDialog(ui::IDABORT);
        return true;
    }
    AddTrayIcon();

    try {
        vault_.Open();
    } catch (...) {
        // The error ends the agent with a message; no icon may stay behind while it is shown.
        trayIcon_.RemoveIcon();
        throw;
    }
    ListenForCommands();
    WatchDesktop();
    QTimer::singleShot(kTrayWaitMs, this, [this] { SayWhenNoTray(); });
    if (startCommand_)
        QTimer::singleShot(0, this, [this] { OnDesktopCommand(*startCommand_); });
    return true;
}

void CWardenDlg::ListenForCommands()
{
    std::string whyNot;
    channel_ = platform::CommandChannel::Listen(WardenCommands::kChannelName, whyNot);
    // Without the channel (another agent has it, or a file that is not ours sits in its place) this agent runs
    // as before: its icon and its own menu still work.
    if (!channel_)
        return;
    channelNotifier_ = std::make_unique<QSocketNotifier>(channel_->Descriptor(), QSocketNotifier::Read);
    connect(channelNotifier_.get(), &QSocketNotifier::activated, this, [this] { OnCommandWaiting(); });
}

void CWardenDlg::OnCommandWaiting()
{
    const auto word = channel_->Accept();
    if (!word)
        return;
    // A word this agent does not know (a newer program's) does nothing.
    if (const auto command = WardenCommands::FromWord(*word))
        OnDesktopCommand(*command);
}

void CWardenDlg::OnDesktopCommand(WardenCommands::Command command)
{
    using WardenCommands::Command;
    switch (command) {
    case Command::ShowMenu:
        ShowTrayMenu();
        break;
    case Command::Logon:
        // Already logged on: nothing to do (the menu's item would log off instead).
        if (!SessionKeyMapping::IsLoggedOn())
            (void)LaunchTool(u"Unlocker.exe");
        break;
    case Command::Logoff:
        LogOff();
        break;
    case Command::Edit:
        OnCommand(ID_EDIT);
        break;
    case Command::Options:
        OnCommand(ID_OPTIONS);
        break;
    }
}

void CWardenDlg::WatchDesktop()
{
    sessionWatch_ = platform::DesktopSessionWatch::Start([this](platform::SessionEnd end) { OnSessionEnd(end); });
    idleTimer_.setSingleShot(true);
    connect(&idleTimer_, &QTimer::timeout, this, [this] { CheckIdle(); });
    CheckIdle();
}

void CWardenDlg::OnSessionEnd(platform::SessionEnd end)
{
    // Read now: a change on the options page counts from the next event on.
    const SecuritySettings settings = SecuritySettings::Read();
    const bool wanted = end == platform::SessionEnd::Suspending ? settings.logoffOnSuspend : settings.logoffOnLock;
    if (wanted)
        LogOff();
}

void CWardenDlg::CheckIdle()
{
    using std::chrono::milliseconds;
    // The setting is looked at again at least this often, so that turning it on counts without a restart.
    constexpr milliseconds kLongestWait{30000};
    constexpr milliseconds kShortestWait{1000};
    milliseconds wait = kLongestWait;
    const std::uint32_t minutes = SecuritySettings::Read().idleLogoffMinutes;
    if (minutes != 0) {
        if (!idleClock_)
            idleClock_ = platform::DesktopIdleClock::Open();
        const milliseconds limit = std::chrono::minutes(minutes);
        if (const auto idle = idleClock_->IdleTime()) {
            if (*idle >= limit) {
                if (SessionKeyMapping::IsLoggedOn())
                    LogOff();
            } else {
                wait = std::min(wait, limit - *idle);
            }
        }
    }
    idleTimer_.start(std::max(wait, kShortestWait));
}

void CWardenDlg::LogOff()
{
    if (SessionKeyMapping::IsLoggedOn())
        SessionKeyMapping::Clear();
    RefreshTrayState();
}

void CWardenDlg::SayWhenNoTray()
{
    if (trayIcon_.IsDocked())
        return;
    const auto said = platform::RegQueryValue(platform::Hive::CurrentUser, SecuritySettings::kKey, kNoTrayNoticeValue);
    if (said && said->Number().value_or(0) != 0)
        return;
    // Recorded first: the notice is said once, also when the agent ends while it is shown.
    (void)platform::RegSetValue(platform::Hive::CurrentUser, SecuritySettings::kKey, kNoTrayNoticeValue,
                                platform::RegValue::Dword(1));
    platform::ShowMessage(nullptr, kNoTrayNotice, kInformationCaption, platform::MsgIcon::Information);
}

void CWardenDlg::AddTrayIcon()
{
    // Without a system tray the agent runs on without an icon; it can then only be ended from outside.
    const bool loggedOn = SessionKeyMapping::IsLoggedOn();
    if (!trayIcon_.Create(loggedOn ? icon_ : loggedOffIcon_, loggedOn ? kTipLoggedOn : kTipLoggedOff, kTrayIconId,
                          [this](unsigned id, long message) { OnTrayCallback(id, message); }))
        return;
    trayLoggedOn_ = loggedOn;
    trayState_.start();
}

void CWardenDlg::RefreshTrayState()
{
    if (!trayIcon_.IsAdded())
        return;
    const bool loggedOn = SessionKeyMapping::IsLoggedOn();
    if (trayLoggedOn_ == loggedOn)
        return;
    trayIcon_.Modify(loggedOn ? icon_ : loggedOffIcon_, loggedOn ? kTipLoggedOn : kTipLoggedOff);
    trayLoggedOn_ = loggedOn;
}

void CWardenDlg::setVisible(bool visible)
{
    if (visible && !showPermission_)
        return;
    ui::CDialog::setVisible(visible);
}

void CWardenDlg::showEvent(QShowEvent* event)
{
    ui::CDialog::showEvent(event);
    // Shown by a way around setVisible (a native request): take it back at once.
    if (!showPermission_)
        QTimer::singleShot(0, this, [this] { ui::CDialog::setVisible(false); });
}

long CWardenDlg::OnTrayCallback(unsigned /*wParam*/, long lParam)
{
    if (lParam == ui::WM_RBUTTONDOWN)
        ShowTrayMenu();
    return 0;
}

std::unique_ptr<ui::CNewMenu> CWardenDlg::BuildTrayMenu() const
{
    auto menu = std::make_unique<ui::CNewMenu>();
    menu->AppendItem(u"About", ID_ABOUT, ui::LoadBitmapResource(132));

    auto help = std::make_unique<ui::CNewMenu>();
    help->AppendItem(u"Online Help", ID_ONLINE_HELP, ui::LoadBitmapResource(139));
    help->AppendItem(u"Support", ID_SUPPORT, ui::LoadBitmapResource(140));
    menu->AppendPopup(u"Help", std::move(help));

    menu->AppendItem(u"Homepage", ID_HOMEPAGE, ui::LoadBitmapResource(136));
    menu->AppendSeparator();
    menu->AppendItem(u"Options", ID_OPTIONS, ui::LoadBitmapResource(138));
    menu->AppendItem(u"Edit", ID_EDIT, ui::LoadBitmapResource(134));
    menu->AppendSeparator();
    menu->AppendItem(SessionKeyMapping::IsLoggedOn() ? u"Log off" : u"Logon", ID_LOGON, ui::LoadBitmapResource(137));
    menu->AppendSeparator();
    menu->AppendItem(u"Exit", ID_EXIT, ui::LoadBitmapResource(135));

    menu->SetMenuTitle(kMenuTitle);
    return menu;
}

void CWardenDlg::ShowTrayMenu()
{
    if (tracking_)
        return;
    int chosen = 0;
    {
        tracking_ = true;
        const std::unique_ptr<ui::CNewMenu> menu = BuildTrayMenu();
        chosen = menu->TrackPopupMenu(QCursor::pos());
        tracking_ = false;
    }
    // As a command message arrives after the menu has gone.
    if (chosen != 0)
        OnCommand(chosen);
}

void CWardenDlg::OnCommand(int id)
{
    // Start failures show nothing: the agent stays as it was.
    switch (id) {
    case ID_ABOUT:
        (void)LaunchTool(u"Colophon.exe");
        break;
    case ID_EDIT:
        (void)LaunchTool(u"Ledger.exe");
        break;
    case ID_OPTIONS:
        (void)LaunchTool(u"Tuner.exe");
        break;
    case ID_HOMEPAGE:
    case ID_ONLINE_HELP:
        (void)platform::OpenAddress(WardenLinks::Homepage());
        break;
    case ID_SUPPORT:
        (void)platform::OpenAddress(WardenLinks::SupportMailAddress());
        break;
    case ID_LOGON:
        OnLogon();
        break;
    case ID_EXIT:
        OnExit();
        break;
    default:
        break;
    }
}

void CWardenDlg::EndOnSignal()
{
    EndDialog(ui::IDCANCEL);
    // Inner loops (the tray menu, the exit question) would hold the window's loop; they end unanswered.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && (window->isModal() || window->windowType() == Qt::Popup))
            window->close();
    }
}

void CWardenDlg::OnLogon()
{
    // The block is read again here: the menu's text may be out of date by now.
    if (SessionKeyMapping::IsLoggedOn())
        LogOff();
    else
        (void)LaunchTool(u"Unlocker.exe");
}

void CWardenDlg::OnExit()
{
    const int answer = platform::ShowMessage(nullptr, kExitQuestion, kCaption, platform::MsgIcon::Question,
                                             platform::MsgButtons::YesNo);
    if (answer != platform::IDNO)
        OnOK();
}
