// The tray program's states, opened from outside as a user opens them.
#include "TrayOpenStates.h"

#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"
#include "support/ChildProcess.h"

#include <ostream>

namespace {

// Brings the tray program into a chosen state from outside and recognises the window that proves
// it. Each table entry pairs an action on the hidden main window with a test for the window that
// should follow. OpenTrayState runs the action once, then polls the visible windows of the
// dialog's process until one passes. The file dialog and message box states go through
// OpenQuickLaunch first, because they start from that dialog's buttons.
constexpr UINT ICON_PRESENT = 130;
constexpr UINT ICON_ABSENT = 131;
constexpr UINT ID_QUICKLAUNCH_COMMAND = 32785;
constexpr UINT ID_VIDEO_CAPTURE_FILTER_COMMAND = 32786;
constexpr UINT ID_SNAPSHOT_640 = 32764;
constexpr UINT ID_SNAPONE_DELAY_COMMAND = 32778;
constexpr int ID_QUICKLAUNCH_EDIT = 1000;
constexpr int ID_QUICKLAUNCH_OPEN = 1001;
constexpr char TRAY_MAIN_TITLE[] = "Velmora System Tray";
constexpr char QUICK_LAUNCH_TITLE[] = "Dialog";

std::string ClassOf(HWND window) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TitleOf(HWND window) {
    char title[256] = {};
    ::GetWindowTextA(window, title, sizeof title);
    return title;
}

DWORD ProcessOf(HWND window) {
    DWORD processId = 0;
    ::GetWindowThreadProcessId(window, &processId);
    return processId;
}

// Posted, not sent: a command that opens a menu or a modal dialog could keep a sent message from
// returning until that closes.
void PostCommand(HWND dialog, UINT id) {
    ::PostMessageA(dialog, WM_COMMAND, id, 0);
}

// The quick launch dialog opened from the menu's command; null when it did not show.
HWND OpenQuickLaunch(HWND dialog) {
    PostCommand(dialog, ID_QUICKLAUNCH_COMMAND);
    HWND quickLaunch = nullptr;
    // The caption is a common one, so only visible windows of the tray program's own process
    // count.
    WaitUntil(20000, [&] {
        for (HWND window : TopLevelWindows(ProcessOf(dialog)))
            if (::IsWindowVisible(window) && TitleOf(window) == QUICK_LAUNCH_TITLE)
                quickLaunch = window;
        return quickLaunch != nullptr;
    });
    return quickLaunch;
}

} // namespace

void PrintTo(const TrayOpenState& state, std::ostream* out) {
    *out << state.name;
}

// Tries both ids on every window of the process, hidden ones too, since an icon's window need not
// be shown.
std::vector<std::pair<HWND, UINT>> TrayIconsOf(DWORD processId) {
    std::vector<std::pair<HWND, UINT>> icons;
    for (HWND window : TopLevelWindows(processId))
        for (UINT id : {ICON_PRESENT, ICON_ABSENT})
            if (IconShown(window, id))
                icons.emplace_back(window, id);
    return icons;
}

std::vector<TrayOpenState> TrayOpenStates() {
    return {
        {"TheTrayMenu",
         [](HWND dialog) {
             // As the shell does: the icon's own window hears the right button's release.
             for (const auto& icon : TrayIconsOf(ProcessOf(dialog)))
                 ::PostMessageA(icon.first, ::RegisterWindowMessageA("TrayIcon notification"),
                                icon.second, WM_RBUTTONUP);
         },
         [](HWND window) { return ClassOf(window) == "#32768"; }},
        {"TheQuickLaunchDialog", [](HWND dialog) { PostCommand(dialog, ID_QUICKLAUNCH_COMMAND); },
         [](HWND window) { return TitleOf(window) == QUICK_LAUNCH_TITLE; }},
        {"TheQuickLaunchFileDialog",
         [](HWND dialog) {
             // The button can be clicked only once its dialog shows; if it never does, nothing is
             // posted and the wait in OpenTrayState runs out.
             if (HWND quickLaunch = OpenQuickLaunch(dialog))
                 ::PostMessageA(::GetDlgItem(quickLaunch, ID_QUICKLAUNCH_OPEN), BM_CLICK, 0, 0);
         },
         [](HWND window) { return TitleOf(window) == "Open"; }},
        {"AMessageBox",
         [](HWND dialog) {
             // The box that says a choice could not be stored: the user's key refuses it, as
             // a volatile parent refuses a lasting child.
             DeleteUserSettings();
             // The volatile option counts only when a key is created, not when an existing one is
             // opened, so the settings have to be deleted first.
             HKEY refusing = nullptr;
             if (::RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Velmora\\KORVID96", 0, nullptr,
                                   REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &refusing,
                                   nullptr) == ERROR_SUCCESS)
                 ::RegCloseKey(refusing);
             // The text is sent, so it is in place before the posted click on OK is handled.
             if (HWND quickLaunch = OpenQuickLaunch(dialog)) {
                 ::SendMessageA(::GetDlgItem(quickLaunch, ID_QUICKLAUNCH_EDIT), WM_SETTEXT, 0,
                                reinterpret_cast<LPARAM>("C:\\mine.exe"));
                 ::PostMessageA(::GetDlgItem(quickLaunch, IDOK), BM_CLICK, 0, 0);
             }
         },
         [](HWND window) {
             // Other dialogs share the class, so the message itself, read from the control with id
             // 0xFFFF, tells this box apart.
             char text[256] = {};
             ::GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
             return ClassOf(window) == "#32770" &&
                    std::string(text) == "The quick launch program could not be stored.";
         }},
        {"ThePropertyFrame",
         [](HWND dialog) { PostCommand(dialog, ID_VIDEO_CAPTURE_FILTER_COMMAND); },
         [](HWND window) {
             // Recognised by exclusion: a dialog whose caption is neither the quick launch
             // dialog's nor the main window's.
             return ClassOf(window) == "#32770" && TitleOf(window) != QUICK_LAUNCH_TITLE &&
                    TitleOf(window) != TRAY_MAIN_TITLE;
         }},
        {"TheCountdown",
         [](HWND dialog) {
             // Messages posted to one window are taken in order, so the delay command is handled
             // before the snapshot command.
             PostCommand(dialog, ID_SNAPONE_DELAY_COMMAND);
             PostCommand(dialog, ID_SNAPSHOT_640);
         },
         [](HWND window) { return (::GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }},
    };
}

HWND OpenTrayState(const TrayOpenState& state, HWND dialog, DWORD timeoutMs) {
    state.open(dialog);
    const DWORD processId = ProcessOf(dialog);
    HWND shown = nullptr;
    // The time starts after open returns, and open may itself have waited for the quick launch
    // dialog. If several windows pass in one round, the last one listed is returned.
    WaitUntil(timeoutMs, [&] {
        for (HWND window : TopLevelWindows(processId))
            if (window != dialog && ::IsWindowVisible(window) && state.isShown(window))
                shown = window;
        return shown != nullptr;
    });
    return shown;
}
