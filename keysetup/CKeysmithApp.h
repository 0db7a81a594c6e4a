#pragma once
// The setup tool: records the installation folder given on its command line, then asks for the master key.
#include "ui/CWinApp.h"

class CKeysmithApp : public ui::CWinApp {
public:
    static constexpr int kExitStored = 0;
    static constexpr int kExitCancelled = 2;

    bool InitInstance() override;
};
