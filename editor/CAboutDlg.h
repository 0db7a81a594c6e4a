#pragma once
// Dialog 100 of the editor: its name, version and purpose, reached from the window menu.
#include <QIcon>

#include "ui/CDialog.h"

class CAboutDlg : public ui::CDialog {
    Q_OBJECT
public:
    enum { IDD = 100 };

    explicit CAboutDlg(QWidget* parent = nullptr);

    static const ui::DialogTemplate& DialogTemplate100();
};
