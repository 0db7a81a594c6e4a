#pragma once
// The logon tool: makes sure a master key exists (running the setup tool when not), then asks for it.
#include "ui/CWinApp.h"

class CUnlockerApp : public ui::CWinApp {
public:
    static constexpr int kExitLoggedOn = 0;
    static constexpr int kExitNotLoggedOn = 2;

    bool InitInstance() override;
};
