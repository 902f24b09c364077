// CDormakApp: the tray program's application object; it runs the invisible main dialog.
#pragma once

#include "framework/WinApp.h"

class CDormakApp : public CWinApp {
public:
    CDormakApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override;
};

constexpr char COINITIALIZE_FAILED_TEXT[] = "CoInitialize Fail";
// Held while the program runs: one copy per logon session.
constexpr char SINGLE_INSTANCE_MUTEX_NAME[] = "Local\\Velmora.Dormak.TrayMonitor";
// The program's exit code: the framework's for a start-up that returns FALSE, which is how a
// dialog program ends.
constexpr UINT DORMAK_END_CODE = 1;
