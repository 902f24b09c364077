// The tray icon when the shell restarts: the shell has lost it and tells every top-level
// window; an icon still wanted comes back, one taken away on purpose does not.
#include "support/WindowCapture.h"
#include "tray/ui/SystemTray.h"

#include <gtest/gtest.h>

namespace {

TEST(TrayIconRestartTest, TheShellGetsBackTheIconsStillWantedOnly) {
    const UINT callback = ::RegisterWindowMessageA("TrayIcon notification");
    CSystemTray shown;
    ASSERT_TRUE(shown.Install(nullptr, callback, "", nullptr, 130));
    CSystemTray removed;
    ASSERT_TRUE(removed.Install(nullptr, callback, "", nullptr, 131));
    removed.Uninstall();

    // The shell restarts without the icons it had.
    ForgetIcon(shown.m_hWnd, 130);
    ASSERT_FALSE(IconShown(shown.m_hWnd, 130));
    for (HWND window : {shown.m_hWnd, removed.m_hWnd})
        ::SendMessageA(window, TaskbarCreatedMessage(), 0, 0);
    EXPECT_TRUE(IconShown(shown.m_hWnd, 130));
    EXPECT_TRUE(shown.m_bInstalled);
    EXPECT_FALSE(IconShown(removed.m_hWnd, 131));
    EXPECT_FALSE(removed.m_bInstalled);

    // The same message from a shell that kept the icon: it stays, once, and the end removes it.
    ::SendMessageA(shown.m_hWnd, TaskbarCreatedMessage(), 0, 0);
    EXPECT_TRUE(shown.m_bInstalled);
    shown.Uninstall();
    EXPECT_FALSE(IconShown(shown.m_hWnd, 130));
}

} // namespace
