#pragma once
// A page of the page host (CSAPrefsDialog): a child dialog made from its template inside the host the first
// time the host shows it. Escape is swallowed; Enter reaches an edit only when the edit asks for it, otherwise
// the page's default button (both as every child dialog of the framework does).
#include "ui/CDialog.h"

namespace ui {

class CSAPrefsSubDlg : public CDialog {
    Q_OBJECT
public:
    // The template must have WS_CHILD: a page lives inside its host.
    explicit CSAPrefsSubDlg(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);
    ~CSAPrefsSubDlg() override;

    int TemplateId() const { return Template().id; }
    // The host's close: a page cannot end a modal loop of its own, so the default does nothing.
    void OnCancel() override;
};

} // namespace ui
