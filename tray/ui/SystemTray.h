// CSystemTray: one icon of the tray program in the notification area, in one camera state,
// with the hidden window that receives the shell's callback and opens the tray menu.
#pragma once

#include "framework/Wnd.h"

#include <shellapi.h>

#include <cstddef>

// The shell's first icon record: 88 bytes, the size the shell has accepted since version 4.
struct TRAY_ICON_RECORD {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    char szTip[64];
};
#ifndef _WIN64
static_assert(sizeof(TRAY_ICON_RECORD) == 88, "the icon record is 88 bytes");
#endif
static_assert(offsetof(TRAY_ICON_RECORD, szTip) == offsetof(NOTIFYICONDATAA, szTip),
              "the icon record keeps the shell's layout");

constexpr UINT TRAY_ICON_FLAGS = NIF_MESSAGE | NIF_ICON | NIF_TIP; // 7

class CSystemTray : public CWnd {
public:
    CSystemTray() = default;
    ~CSystemTray() override;

    // TRUE when the shell took the icon. parent may be null: the callback then comes to the
    // object's own hidden window.
    BOOL Install(CWnd* parent, UINT callbackMessage, const char* tip, HICON icon, UINT iconId);
    void Uninstall();
    // A shell that (re)starts has no icons: the icon of an installed object, or one whose
    // Install the shell refused, is added again. An uninstalled one stays away.
    void OnTaskbarCreated();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // wParam: the icon id; low word of lParam: the mouse message.
    virtual LRESULT OnIconNotify(WPARAM wParam, LPARAM lParam);

    BOOL m_bInstalled = FALSE;
    TRAY_ICON_RECORD m_iconData = {};
    UINT m_nDefaultItem = 0;
    BOOL m_bDefaultByPosition = TRUE;
    int m_bAllEffects = 1;
    int m_bSelfTimerChecked = 0;

private:
    // Builds, shows and tracks the tray menu; 0 when the menu resource cannot be loaded.
    LRESULT ShowTrayMenu();

    // Install was called and Uninstall has not been since.
    bool m_bWanted = false;
};

// The registered message that the shell sends to every top-level window when it starts.
UINT TaskbarCreatedMessage();
