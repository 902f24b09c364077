// CMonitorWindow: the top-level window "QLTMsgBox" that receives diagnostic texts, lists
// them with their levels and hands each to the log.
#pragma once

#include "tools/qltmon/MonitorLog.h"

#include <windows.h>

class CMonitorWindow {
public:
    explicit CMonitorWindow(CMonitorLog& log) : m_log(log) {}
    CMonitorWindow(const CMonitorWindow&) = delete;
    CMonitorWindow& operator=(const CMonitorWindow&) = delete;

    bool Create(HINSTANCE instance, int showCommand);
    HWND Handle() const { return m_hWnd; }

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void OnSize(int width, int height);
    BOOL OnCopyData(const COPYDATASTRUCT* data);

    CMonitorLog& m_log;
    HWND m_hWnd = nullptr;
    HWND m_hList = nullptr;
};
