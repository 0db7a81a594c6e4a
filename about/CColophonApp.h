#pragma once
// The about window's application: shows the window and ends when it is closed.
#include "ui/CWinApp.h"

class CColophonApp : public ui::CWinApp {
public:
    bool InitInstance() override;
};
