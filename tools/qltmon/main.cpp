// qltmon [LOGFILE]: the debug monitor that shows the tray program's diagnostic texts and, when
// given a file, appends each as "level<TAB>text" to it.
#include "tools/qltmon/MonitorLog.h"
#include "tools/qltmon/MonitorWindow.h"

#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    CMonitorLog log;
    if (__argc > 2) {
        MessageBoxA(nullptr, "usage: qltmon [LOGFILE]", "qltmon", MB_OK | MB_ICONERROR);
        return 2;
    }
    if (__argc == 2 && !log.Open(__argv[1])) {
        MessageBoxA(nullptr, "The log file cannot be opened.", "qltmon", MB_OK | MB_ICONERROR);
        return 1;
    }
    CMonitorWindow window(log);
    if (!window.Create(instance, showCommand))
        return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
