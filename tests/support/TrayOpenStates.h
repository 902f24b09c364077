// Every state a user can leave the tray program in, each reached from outside as the user
// reaches it (the menu, the quick launch dialog and its file dialog, the property frame, the
// countdown, a message box), and what shows that it is there. For the tests of what ends the
// program: its quit request, the setup program, the uninstaller.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TrayOpenState {
    const char* name;
    // Opens the state in the tray program whose hidden main window is `dialog`.
    std::function<void(HWND dialog)> open;
    // Whether `window`, a visible top-level window of the program other than its main window,
    // shows the state.
    std::function<bool(HWND window)> isShown;
};

void PrintTo(const TrayOpenState& state, std::ostream* out);

std::vector<TrayOpenState> TrayOpenStates();

// Opens the state and waits until it shows; the window that shows it, null after the timeout.
HWND OpenTrayState(const TrayOpenState& state, HWND dialog, DWORD timeoutMs);

// Every icon of the process's windows, as (window, id).
std::vector<std::pair<HWND, UINT>> TrayIconsOf(DWORD processId);
