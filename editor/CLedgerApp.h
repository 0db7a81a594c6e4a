#pragma once
// The site editor: the logon precondition before any window, then the editor window.
#include "ui/CWinApp.h"

class CLedgerApp : public ui::CWinApp {
public:
    bool InitInstance() override;
};
