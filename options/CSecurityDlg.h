#pragma once
// Page 2 of the options tool, "Security": when the agent ends the session by itself (screen lock, suspend, a
// time without input). Each change is stored at once in the user's settings, where the agent reads it at its
// next event.
#include "core/SecuritySettings.h"
#include "ui/CSAPrefsSubDlg.h"

class CSecurityDlg : public ui::CSAPrefsSubDlg {
    Q_OBJECT
public:
    enum {
        IDD = 132,
        IDC_LOGOFF_ON_LOCK = 1005,
        IDC_LOGOFF_ON_SUSPEND = 1006,
        IDC_IDLE_LOGOFF = 1007,
        IDC_IDLE_MINUTES = 1008,
    };
    // Offered in the minutes field while idle log-off is off.
    static constexpr std::uint32_t kSuggestedMinutes = 15;
    static constexpr const char16_t* kCannotSave = u"The security settings cannot be saved: ";

    explicit CSecurityDlg(QWidget* parent = nullptr);
    ~CSecurityDlg() override;

    static const ui::DialogTemplate& DialogTemplate132();

    bool OnInitDialog() override;

private:
    void Save();

    bool loading_ = false; // the controls are being filled from the settings: nothing to store
};
