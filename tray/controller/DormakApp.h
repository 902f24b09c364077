// CDormakApp: the tray program's application object; it runs the invisible main dialog.
#pragma once

#include "framework/WinApp.h"

class CDormakApp : public CWinApp {
public:
    CDormakApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override;
};

constexpr char COINITIALIZE_FAILED_TEXT[] = "CoInitialize Fail";
