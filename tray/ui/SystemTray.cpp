// The notification-area icon and its callback.
#include "SystemTray.h"

#include "tray/ui/TrayMenu.h"

#include "framework/Handles.h"
#include "framework/WinApp.h"

#include <cstring>

UINT TaskbarCreatedMessage() {
    // The same text gives the same number in every program, so this matches what the shell
    // broadcasts.
    static const UINT message = ::RegisterWindowMessageA("TaskbarCreated");
    return message;
}

CSystemTray::~CSystemTray() {
    Uninstall();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CSystemTray::Install(CWnd* parent, UINT callbackMessage, const char* tip, HICON icon,
                          UINT iconId) {
    // The lowest byte is the major version. A refusal here comes before m_bWanted is set, so
    // OnTaskbarCreated does not try again.
    m_bInstalled = LOBYTE(LOWORD(::GetVersion())) >= 4;
    if (!m_bInstalled)
        return FALSE;
    // Needed even when a parent takes the callback: as a top-level window it receives the shell's
    // broadcast, which WindowProc turns into OnTaskbarCreated.
    if (!m_hWnd)
        CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    std::memset(&m_iconData, 0, sizeof m_iconData);
    m_iconData.cbSize = sizeof m_iconData;
    m_iconData.hWnd = parent && parent->m_hWnd ? parent->m_hWnd : m_hWnd;
    m_iconData.uID = iconId;
    m_iconData.hIcon = icon;
    m_iconData.uCallbackMessage = callbackMessage;
    m_iconData.uFlags = TRAY_ICON_FLAGS;
    // At most 63 characters are copied, and the zeroed record supplies the terminator.
    if (tip)
        std::strncpy(m_iconData.szTip, tip, sizeof m_iconData.szTip - 1);
    // Set before the add, so that an icon the shell refuses now is tried again when the taskbar is
    // created.
    m_bWanted = true;
    m_bInstalled = ::Shell_NotifyIconA(NIM_ADD, reinterpret_cast<NOTIFYICONDATAA*>(&m_iconData))
                       ? TRUE
                       : FALSE;
    return m_bInstalled;
}

void CSystemTray::Uninstall() {
    // Cleared before the test below, so that a refused icon also stops being retried.
    m_bWanted = false;
    if (!m_bInstalled)
        return;
    m_iconData.uFlags = 0;
    ::Shell_NotifyIconA(NIM_DELETE, reinterpret_cast<NOTIFYICONDATAA*>(&m_iconData));
    m_bInstalled = FALSE;
}

void CSystemTray::OnTaskbarCreated() {
    if (!m_bWanted)
        return;
    NOTIFYICONDATAA* record = reinterpret_cast<NOTIFYICONDATAA*>(&m_iconData);
    // The shell also says so when only its settings changed and it kept our icon: then the
    // add is refused, and the icon is still there to be removed at the end.
    m_bInstalled = ::Shell_NotifyIconA(NIM_ADD, record) || ::Shell_NotifyIconA(NIM_MODIFY, record)
                       ? TRUE
                       : FALSE;
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Before Install the callback number is 0, which is also WM_NULL; without the second test an
    // empty message would count as a click.
    if (message == m_iconData.uCallbackMessage && m_iconData.uCallbackMessage != 0)
        return OnIconNotify(wParam, lParam);
    if (message == TaskbarCreatedMessage()) {
        OnTaskbarCreated();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CSystemTray::OnIconNotify(WPARAM wParam, LPARAM lParam) {
    if (wParam != m_iconData.uID)
        return 0;
    if (LOWORD(lParam) == WM_RBUTTONUP)
        return ShowTrayMenu();
    return 1;
}

LRESULT CSystemTray::ShowTrayMenu() {
    CWnd* mainWindow = AfxGetMainWnd();
    HWND owner = mainWindow ? mainWindow->m_hWnd : nullptr;
    // Null when there is no main window or it is no host; the menu is then built as for an absent
    // camera, with silent standing in.
    CTrayMenuHost* host = dynamic_cast<CTrayMenuHost*>(mainWindow);
    NoCameraAnswers silent;
    TrayMenuState state;
    // The icon's id is also the resource id of its menu.
    state.menuId = m_iconData.uID;
    state.defaultItem = m_nDefaultItem;
    state.defaultByPosition = m_bDefaultByPosition;
    state.selfTimerChecked = m_bSelfTimerChecked;
    state.present = host ? host->IsCameraPresent() : false;
    if (host)
        host->DescribeWebcam(state);
    char languagePath[LANGUAGE_PATH_BUFFER];
    SystemLanguagePath(languagePath);
    // Building may also change m_bAllEffects, which is passed by reference.
    UniqueMenu popup(
        BuildTrayMenu(state, host ? host->MenuCamera() : silent, languagePath, m_bAllEffects));
    if (!popup.Get())
        return 0;
    // The owner comes to the foreground before the menu and gets an empty message after it, so
    // that a click elsewhere closes the menu properly.
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    ::SetForegroundWindow(owner);
    ::TrackPopupMenu(popup.Get(), 0, cursor.x, cursor.y, 0, owner, nullptr);
    ::PostMessageA(owner, WM_NULL, 0, 0);
    return 1;
}
