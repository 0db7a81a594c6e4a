#pragma once
// A dialog built from its template, run modally, with handlers bound to control ids as a message map binds
// them, and data exchange between controls and members.
#include <QDialog>
#include <QMargins>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/DialogTemplate.h"
#include "ui/DialogUnits.h"

class QEventLoop;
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

    // Creates the controls, calls OnInitDialog, runs the modal loop; returns what EndDialog was given (-1 when
    // the loop was ended from outside). The dialog is shown with show(), so a subclass that refuses to become
    // visible (setVisible) still runs its loop. An exception out of a handler (a database error) must not cross
    // the window system: from OnInitDialog on it is held by the innermost running DoModal, which ends its loop
    // and rethrows it on its way to the program's top. Outside any DoModal the handler's caller gets it.
    int DoModal();
    void EndDialog(int result);
    // For a child dialog (a page inside a host, WS_CHILD in its template): creates the controls inside parent
    // and calls OnInitDialog, without a loop. false when the dialog was already created.
    bool Create(QWidget* parent);

    virtual bool OnInitDialog(); // UpdateData(false); true lets the dialog choose the focus
    virtual void OnOK();         // UpdateData(true), then EndDialog(IDOK)
    virtual void OnCancel();     // EndDialog(IDCANCEL); Escape and the close box come here too
    virtual void DoDataExchange(CDataExchange& dx);
    bool UpdateData(bool saveAndValidate = true);

    QWidget* GetDlgItem(int id) const;
    template <class T>
    T* GetDlgItemAs(int id) const
    {
        return qobject_cast<T*>(GetDlgItem(id));
    }
    std::u16string GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::u16string& text);
    void EnableDlgItem(int id, bool enable);
    void GotoDlgCtrl(int id); // gives the control the focus
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool check);
    // An edit's mask: 0 shows the text, any other character hides it behind the style's mask character.
    void SetPasswordChar(int id, char16_t mask);
    // Empties an edit that held a secret, its undo history included.
    void WipeDlgItem(int id);
    void SetIcon(const QIcon& icon); // as the big and the small icon

    // The message map. A click of IDOK or IDCANCEL with no handler of its own goes to OnOK or OnCancel.
    void OnClicked(int id, std::function<void()> handler);    // BN_CLICKED
    void OnChanged(int id, std::function<void()> handler);    // EN_CHANGE, also for text set by the program
    void OnSelChanged(int id, std::function<void()> handler); // selection changed (tree, list)

    // Commands a program adds to its window menu (after a separator), such as an "About" item; whoever shows
    // the window menu (the skin) lists them and sends the chosen one to OnSysCommand.
    struct SystemMenuItem {
        std::u16string text;
        int command = 0;
    };
    void AppendSystemMenuItem(const std::u16string& text, int command) { systemMenu_.push_back({text, command}); }
    const std::vector<SystemMenuItem>& SystemMenuItems() const { return systemMenu_; }
    virtual void OnSysCommand(int command);

    const DialogTemplate& Template() const { return template_; }
    const DialogUnits& Units() const { return units_; }
    // Dialog units to pixels with the dialog font's metrics (client coordinates).
    QRect MapDialogRect(int x, int y, int cx, int cy) const;

    // Sends a click of a control to the dialog, as BN_CLICKED would arrive.
    void SendClicked(int id);

    // The skin draws its own frame around the client area: controls keep their client positions, shifted by
    // the margins, and the window grows by them. A top-level window loses the system frame while margins are
    // set. The window has a fixed size unless its template asks for WS_THICKFRAME; a skin that resizes it
    // lifts that with setMinimumSize/setMaximumSize.
    void SetFrameMargins(const QMargins& margins);
    QMargins FrameMargins() const { return margins_; }
    QRect ClientRect() const; // the template's client area inside the window

protected:
    // Makes the widget of one template control; a dialog overrides it for a control of its own class (a tree
    // kit's tree), makes that widget as a child of the dialog and passes it through TagControl.
    virtual QWidget* CreateDlgItem(const ControlTemplate& control);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    using Handlers = std::map<int, std::function<void()>>;

    bool IsChild() const { return template_.style & WS_CHILD; }
    void CreateControls();
    void Connect(QWidget* control, int id);
    void Dispatch(const Handlers& handlers, int id);
    static void Invoke(const std::function<void()>& handler);
    void Layout();
    void SetInitialFocus();
    void PressEnter();

    DialogTemplate template_;
    DialogUnits units_;
    std::map<int, QWidget*> controls_;
    std::vector<std::pair<QWidget*, QRect>> layout_; // every control with its client rectangle
    Handlers clicked_;
    Handlers changed_;
    Handlers selChanged_;
    QMargins margins_;
    std::vector<SystemMenuItem> systemMenu_;
    QEventLoop* loop_ = nullptr;
    CDialog* outerModal_ = nullptr; // the modal dialog that was running when this one started
    std::exception_ptr error_;      // carried out of a handler to DoModal
    int defaultButtonId_ = 0;
    bool created_ = false;
    bool ended_ = false;
    int result_ = -1;
};

void DDX_Text(CDataExchange& dx, int id, std::u16string& value);

} // namespace ui
