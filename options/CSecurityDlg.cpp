/*
 * Keeps the Security page's three log-off settings in step with the stored SecuritySettings.
 * OnInitDialog fills the controls from the stored values with loading_ set, and every later click
 * or edit goes to Save, which reads the stored settings again, overwrites this page's fields and
 * writes them at once. An idle time of zero stands for idle log-off being off, both when filling
 * the check box and when saving.
 */
#include "options/CSecurityDlg.h"

#include <QIntValidator>
#include <QLineEdit>
#include <string>

#include "platform/MessageService.h"
#include "platform/Registry.h"

using namespace ui;

namespace {
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;

// The minutes typed, when they are a number the setting takes.
std::optional<std::uint32_t> ParseMinutes(const std::u16string& text)
{
    // Up to four digits pass the length check, matching the field's own limit, so longer or empty
    // text is refused before any arithmetic and the sum stays at most 9999.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    std::uint32_t minutes = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        minutes = minutes * 10 + static_cast<std::uint32_t>(c - u'0');
    }
    // Zero and anything above the setting's ceiling are refused: "0030" gives 30, "0" gives
    // nothing.
    if (minutes == 0 || minutes > SecuritySettings::kMaxIdleMinutes)
        return std::nullopt;
    return minutes;
}
} // namespace

const DialogTemplate& CSecurityDlg::DialogTemplate132()
{
    static const DialogTemplate dialog{
        CSecurityDlg::IDD,
        u"",
        kPageStyle,
        u"MS Shell Dlg",
        8,
        240,
        180,
        {
            {IDC_STATIC, kButtonClass, u"Log off by itself", kChild | BS_GROUPBOX, 7, 14, 225, 108},
            {IDC_STATIC, kStaticClass,
             u"Orvanta can end your session by itself, so that nobody who sits down at your computer finds your "
             u"sites one click away.",
             kChild | SS_LEFT, 19, 31, 205, 24},
            {IDC_LOGOFF_ON_LOCK, kButtonClass, u"Log off when the screen locks", kCheck, 19, 60, 205, 10},
            {IDC_LOGOFF_ON_SUSPEND, kButtonClass, u"Log off before the computer sleeps", kCheck, 19, 78, 205, 10},
            {IDC_IDLE_LOGOFF, kButtonClass, u"Log off after", kCheck, 19, 97, 58, 10},
            {IDC_IDLE_MINUTES, kEditClass, u"", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 79, 95, 28, 13},
            {IDC_STATIC, kStaticClass, u"minutes without input", kChild | SS_LEFT, 112, 97, 110, 10},
        },
    };
    return dialog;
}

CSecurityDlg::CSecurityDlg(QWidget* parent) : CSAPrefsSubDlg(DialogTemplate132(), parent)
{
    OnClicked(IDC_LOGOFF_ON_LOCK, [this] { Save(); });
    OnClicked(IDC_LOGOFF_ON_SUSPEND, [this] { Save(); });
    OnClicked(IDC_IDLE_LOGOFF, [this] { Save(); });
    OnChanged(IDC_IDLE_MINUTES, [this] { Save(); });
}

CSecurityDlg::~CSecurityDlg() = default;

bool CSecurityDlg::OnInitDialog()
{
    CSAPrefsSubDlg::OnInitDialog();
    if (auto* minutes = GetDlgItemAs<QLineEdit>(IDC_IDLE_MINUTES)) {
        minutes->setValidator(new QIntValidator(1, static_cast<int>(SecuritySettings::kMaxIdleMinutes), minutes));
        minutes->setMaxLength(4);
    }
    const SecuritySettings settings = SecuritySettings::Read();
    // Set while the controls are filled, so any handler that the filling raises returns from Save
    // instead of storing half-set values.
    loading_ = true;
    CheckDlgButton(IDC_LOGOFF_ON_LOCK, settings.logoffOnLock);
    CheckDlgButton(IDC_LOGOFF_ON_SUSPEND, settings.logoffOnSuspend);
    CheckDlgButton(IDC_IDLE_LOGOFF, settings.idleLogoffMinutes != 0);
    // With idle log-off off, the field still shows a number, the suggested 15, disabled and ready
    // for when the box is checked.
    const std::uint32_t shown = settings.idleLogoffMinutes != 0 ? settings.idleLogoffMinutes : kSuggestedMinutes;
    SetDlgItemText(IDC_IDLE_MINUTES, std::u16string(QString::number(shown).toStdU16String()));
    EnableDlgItem(IDC_IDLE_MINUTES, settings.idleLogoffMinutes != 0);
    loading_ = false;
    return true;
}

void CSecurityDlg::Save()
{
    if (loading_)
        return;
    const bool idle = IsDlgButtonChecked(IDC_IDLE_LOGOFF);
    EnableDlgItem(IDC_IDLE_MINUTES, idle);
    // Read first so that settings this page does not show are written back unchanged.
    SecuritySettings settings = SecuritySettings::Read();
    settings.logoffOnLock = IsDlgButtonChecked(IDC_LOGOFF_ON_LOCK);
    settings.logoffOnSuspend = IsDlgButtonChecked(IDC_LOGOFF_ON_SUSPEND);
    // Unchecked stores zero, the value OnInitDialog reads as off; checked with an unusable field
    // keeps a stored time, so a stored 30 with an emptied field stays 30.
    if (!idle) {
        settings.idleLogoffMinutes = 0;
    } else if (const auto minutes = ParseMinutes(GetDlgItemText(IDC_IDLE_MINUTES))) {
        settings.idleLogoffMinutes = *minutes;
    } else if (settings.idleLogoffMinutes == 0) {
        // Turned on while the field holds no usable number yet: the suggestion counts until one is typed.
        settings.idleLogoffMinutes = kSuggestedMinutes;
    }
    if (!settings.Write())
        platform::ShowMessage(static_cast<QWidget*>(this),
                              kCannotSave + platform::RegistryFile(platform::Hive::CurrentUser), u"Orvanta",
                              platform::MsgIcon::Error);
}
