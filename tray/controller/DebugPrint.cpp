// Diagnostic texts as WM_COPYDATA messages to the debug monitor window.
#include "DebugPrint.h"

#include <windows.h>

#include <cstring>

namespace {

bool IsAnsiLeadByte(unsigned char byte) {
    return IsDBCSLeadByte(byte) != FALSE;
}

// A monitor that hangs must not freeze the tray program: the send still waits until the
// monitor has handled the text, but gives up on a window that no longer answers.
constexpr UINT MONITOR_ANSWER_TIMEOUT_MS = 5000;

} // namespace

void DebugPrint(int level, const char* format, ...) {
    if (!IsDebugLevelEnabled(level))
        return;
    va_list args;
    va_start(args, format);
    DispatchDebugText(SendDebugText, IsAnsiLeadByte, level, format, args);
    va_end(args);
}

int SendDebugText(int level, const char* text) {
    const HWND monitor = FindWindowA(nullptr, DEBUG_MONITOR_TITLE);
    if (!monitor)
        return -1;
    COPYDATASTRUCT data;
    data.dwData = static_cast<ULONG_PTR>(level);
    data.cbData = static_cast<DWORD>(std::strlen(text));
    data.lpData = const_cast<char*>(text);
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(monitor, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                             SMTO_NORMAL | SMTO_ABORTIFHUNG, MONITOR_ANSWER_TIMEOUT_MS, &answer))
        return -1;
    return 0;
}
