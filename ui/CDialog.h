#pragma once
// A dialog built from its template, run modally, with handlers bound to control ids as a message map binds
// them, and data exchange between controls and members.
#include <QDialog>
#include <QMargins>
#include <functional>
#include <map>
#include <string>

#include "ui/DialogTemplate.h"

class QIcon;

namespace ui {

class CDialog;

struct CDataExchange {
    CDialog& dialog;
    bool saveAndValidate; // true: controls -> members
};

class CDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~CDialog() override;

    // Creates the controls, calls OnInitDialog, runs the modal loop; returns what EndDialog was given.
    int DoModal();
    void EndDialog(int result);

    virtual bool OnInitDialog();
    virtual void OnOK();     // UpdateData(true), then EndDialog(IDOK)
    virtual void OnCancel(); // EndDialog(IDCANCEL); Escape and the close box come here too
    virtual void DoDataExchange(CDataExchange& dx);
    bool UpdateData(bool saveAndValidate = true);

    QWidget* GetDlgItem(int id) const;
    std::u16string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::u16string& text);
    void EnableDlgItem(int id, bool enable);
    void SetIcon(const QIcon& icon); // as the big and the small icon

    // The message map.
    void OnClicked(int id, std::function<void()> handler);     // BN_CLICKED
    void OnChanged(int id, std::function<void()> handler);     // EN_CHANGE
    void OnSelChanged(int id, std::function<void()> handler);  // selection changed (tree, list)

    const DialogTemplate& Template() const { return template_; }
    // Dialog units to pixels with the dialog font's metrics.
    QRect MapDialogRect(int x, int y, int cx, int cy) const;

    // Sends a click of a control to the dialog, as BN_CLICKED would arrive.
    void SendClicked(int id);

    // The skin draws its own frame around the client area: controls keep their client positions, shifted by
    // the margins, and the window grows by them.
    void SetFrameMargins(const QMargins& margins);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    DialogTemplate template_;
    std::map<int, QWidget*> controls_;
    std::map<int, std::function<void()>> clicked_;
    bool created_ = false;
    int result_ = 0;
};

void DDX_Text(CDataExchange& dx, int id, std::u16string& value);

} // namespace ui
