#pragma once
// The options tool: one page host with the "User Data" and "Master Key Manager" pages, until its window closes.
#include "ui/CWinApp.h"

class CTunerApp : public ui::CWinApp {
public:
    bool InitInstance() override;
};
