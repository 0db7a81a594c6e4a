#pragma once
// The host's question after the user submitted a login in the browser: save it as a new site (with the name the
// user confirms, the user name and the address shown, the password never), or update the password of the
// stored site. A window of the suite's own, in its theme, on top and with the focus: a web page can neither hide
// nor imitate it.
#include <QIcon>
#include <string>

#include "skin/CSkinnedDialog.h"

class CSaveLoginDlg : public CSkinnedDialog {
    Q_OBJECT
public:
    enum { IDD_SAVE = 140, IDD_UPDATE = 141, IDC_QUESTION = 1000, IDC_NAME, IDC_USERNAME, IDC_ADDRESS, IDC_NEVER };

    // DoModal answers IDOK (Save), IDC_NEVER or IDCANCEL (Not now, Escape, the close box).
    CSaveLoginDlg(const std::u16string& host, const std::u16string& proposedName, const std::u16string& userName,
                  const std::u16string& address, QWidget* parent = nullptr);
    // DoModal answers IDOK (Update) or IDCANCEL.
    explicit CSaveLoginDlg(const std::u16string& siteName, QWidget* parent = nullptr);

    static const ui::DialogTemplate& SaveTemplate();
    static const ui::DialogTemplate& UpdateTemplate();

    bool OnInitDialog() override;
    void DoDataExchange(ui::CDataExchange& dx) override;

    // The name as confirmed (after IDOK of the save question).
    const std::u16string& Name() const { return name_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EnableSave();

    bool saving_;
    std::u16string question_;
    std::u16string name_;
    std::u16string userName_;
    std::u16string address_;
    QIcon icon_;
};
