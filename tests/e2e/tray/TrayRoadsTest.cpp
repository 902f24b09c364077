// Dormak.exe as its own process on the roads of a whole run that no menu shows: the hidden
// dialog minimised and restored, and a run with the icon switched off, where snapshots, the
// snapshot button and the quit request still work. Icons are counted where the user sees them,
// in the notification area.
#include "e2e/tray/TrayProcessFixture.h"
#include "support/ChildProcess.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

#include "tools/simcam/SimCamStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TrayRoadsTest : public TrayProcessTest {
protected:
    TrayRoadsTest() : TrayProcessTest({"roads", "roads-qltmon.log", true, false}) {}

    void SetUp() override {
        TrayProcessTest::SetUp();
        if (HasFatalFailure())
            return;
        // The shell removes the icons of a program that was ended soon after, not at once.
        ASSERT_TRUE(WaitUntil(10000, [] { return NotificationAreaIcons() == 0; }))
            << "an earlier program's icons are still shown";
    }

    // The tray program's windows that are shown.
    int VisibleWindows() const {
        int visible = 0;
        for (HWND window : TopLevelWindows(m_tray.Id()))
            visible += ::IsWindowVisible(window) ? 1 : 0;
        return visible;
    }

    // The icons the tray program shows: no other program shows any.
    static int Icons() { return NotificationAreaIcons(); }

    // A message to the dialog, handled when this returns.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutA(Dialog(), message, wParam, lParam, SMTO_NORMAL, 5000, &answer);
        return static_cast<LRESULT>(answer);
    }

    // Unplugs and plugs the camera again, and waits for the status ticks that follow.
    void UnplugAndPlug() {
        ASSERT_EQ(SimCam({"unplug"}), 0);
        ASSERT_TRUE(WaitForLine("100\tplug out or stop", 5000)) << LogText();
        ASSERT_EQ(SimCam({"plug"}), 0);
        ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    }
};

TEST_F(TrayRoadsTest, MinimiseAndRestoreOfTheHiddenDialogDecideWhetherIconsAreMade) {
    WriteStatusDword("Dormak", 1);
    StartTray();
    ASSERT_TRUE(WaitUntil(3000, [&] { return Icons() == 1; })) << Icons();

    // Restored: the camera's comings and goings make no icon any more.
    Send(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(::IsWindowVisible(Dialog()));
    ASSERT_EQ(SimCam({"unplug"}), 0);
    ASSERT_TRUE(WaitForLine("100\tplug out or stop", 5000)) << LogText();
    EXPECT_EQ(Icons(), 0);
    ASSERT_EQ(SimCam({"plug"}), 0);
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    EXPECT_EQ(Icons(), 0);

    // Minimised again: the next change brings its icon back, and only one.
    Send(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(Icons(), 0);
    ASSERT_EQ(SimCam({"unplug"}), 0);
    ASSERT_TRUE(WaitForLine("100\tplug out or stop", 5000)) << LogText();
    EXPECT_TRUE(WaitUntil(3000, [&] { return Icons() == 1; })) << Icons();
    ASSERT_EQ(SimCam({"plug"}), 0);
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    EXPECT_TRUE(WaitUntil(3000, [&] { return Icons() == 1; })) << Icons();

    // The window never showed, minimised or restored.
    EXPECT_EQ(VisibleWindows(), 0);
    SendExitRequest();
    EXPECT_TRUE(m_tray.WaitForExit(10000));
    EXPECT_TRUE(WaitUntil(3000, [&] { return Icons() == 0; })) << Icons();
}

TEST_F(TrayRoadsTest, WithTheIconSwitchedOffTheWholeRunWorksWithoutAnyIcon) {
    WriteStatusDword("Dormak", 0);
    const std::string directory = m_installDirectory + "\\Quick Launch Tools";
    ::CreateDirectoryA(directory.c_str(), nullptr);
    const std::string recorder = directory + "\\arg recorder.exe";
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_RECORDER_EXE).c_str(), recorder.c_str(), FALSE));
    ::DeleteFileA((recorder + ".args").c_str());
    WriteStatusBytes("QuickLaunch", REG_SZ, recorder.data(), static_cast<DWORD>(recorder.size()));
    StartTray();
    EXPECT_EQ(Icons(), 0);
    EXPECT_EQ(VisibleWindows(), 0);

    // A snapshot opens the viewer.
    ::PostMessageA(Dialog(), WM_COMMAND, 32760 + 2, 0);
    ASSERT_TRUE(WaitForLine("100\tPHOVU.EXE", START_TIMEOUT_MS)) << LogText();
    EXPECT_NE(WaitForTopLevelWindow(VIEWER_TITLE, 0, START_TIMEOUT_MS), nullptr);
    CloseViewers();

    // The snapshot button starts the quick-launch program.
    ASSERT_EQ(SimCam({"press"}), 0);
    ASSERT_TRUE(WaitForLine("100\t" + recorder, 8000)) << LogText();
    EXPECT_TRUE(WaitUntil(10000, [&] { return Exists(recorder + ".args"); }));

    // The camera's comings and goings make no icon either.
    UnplugAndPlug();
    EXPECT_EQ(Icons(), 0);
    EXPECT_EQ(VisibleWindows(), 0);

    SendExitRequest();
    EXPECT_TRUE(m_tray.WaitForExit(10000));
    ::DeleteFileA((recorder + ".args").c_str());
    ::DeleteFileA(recorder.c_str());
    ::RemoveDirectoryA(directory.c_str());
}

TEST_F(TrayRoadsTest, WithoutTheIconSwitchTheMenusExitStillEndsTheProgram) {
    StartTray(); // no Dormak value at all: it counts as 0
    EXPECT_EQ(Icons(), 0);
    ::PostMessageA(Dialog(), WM_COMMAND, 32798, 0);
    EXPECT_TRUE(m_tray.WaitForExit(10000));
}

} // namespace
