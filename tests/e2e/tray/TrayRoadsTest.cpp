// Dormak.exe as its own process on the roads of a whole run that no menu shows: the hidden
// dialog minimised and restored, and a run with the icon switched off, where snapshots, the
// snapshot button and the quit request still work. Icons are counted where the user sees them,
// in the notification area.
#include "e2e/ChildProcess.h"
#include "e2e/WindowCapture.h"
#include "tray/SimulatedCameraFixture.h"
#include "tray/WineTestSupport.h"

#include "tools/simcam/SimCamStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD START_TIMEOUT_MS = 20000;
constexpr char DIALOG_TITLE[] = "Velmora System Tray";
constexpr char VIEWER_TITLE[] = "snap.dat - PHOVU";

// Wine shows the notification area without a desktop panel as a window of its own, with one
// child window per icon.
constexpr char WINE_TRAY_CLASS[] = "__winex11_standalone_tray";
constexpr char WINE_TRAY_ICON_CLASS[] = "__winex11_tray_icon";

BOOL CALLBACK CountVisibleIcon(HWND window, LPARAM count) {
    char className[64] = {};
    ::GetClassNameA(window, className, sizeof className);
    if (std::strcmp(className, WINE_TRAY_ICON_CLASS) == 0 && ::IsWindowVisible(window))
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// The icons the notification area shows now.
int NotificationAreaIcons() {
    int count = 0;
    const HWND tray = ::FindWindowA(WINE_TRAY_CLASS, nullptr);
    if (tray && ::IsWindowVisible(tray))
        ::EnumChildWindows(tray, CountVisibleIcon, reinterpret_cast<LPARAM>(&count));
    return count;
}

struct ProcessWindows {
    DWORD processId;
    HWND dialog;
    int visible;
};

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM context) {
    auto* windows = reinterpret_cast<ProcessWindows*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != windows->processId)
        return TRUE;
    char title[64] = {};
    ::GetWindowTextA(window, title, sizeof title);
    if (std::strcmp(title, DIALOG_TITLE) == 0)
        windows->dialog = window;
    if (::IsWindowVisible(window))
        ++windows->visible;
    return TRUE;
}

class TrayRoadsTest : public SimulatedCameraTest {
protected:
    void SetUp() override {
        SimulatedCameraTest::SetUp();
        if (HasFatalFailure())
            return;
        m_languageFile = SystemDirectory() + "\\KVID96.ini";
        ASSERT_TRUE(::CopyFileA(
            WindowsPath(COMPANION_SOURCE_DIR "/tray/resources/english/KVID96.ini").c_str(),
            m_languageFile.c_str(), FALSE));
        // The installation: the tray program with the viewer beside it.
        m_installDirectory = WindowsTempPath("roads");
        ::CreateDirectoryA(m_installDirectory.c_str(), nullptr);
        ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_DORMAK_EXE).c_str(),
                                (m_installDirectory + "\\Dormak.exe").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_PHOVU_EXE).c_str(),
                                (m_installDirectory + "\\PHOVU.EXE").c_str(), FALSE));
        m_logPath = WindowsTempPath("roads-qltmon.log");
        ::DeleteFileA(m_logPath.c_str());
        WriteStatusDword("debug", 103);
        ASSERT_TRUE(m_monitor.Start("\"" + QltmonExePath() + "\" \"" + m_logPath + "\""));
        ASSERT_NE(WaitForWindowTitled("QLTMsgBox", START_TIMEOUT_MS), nullptr);
        // The shell removes the icons of a program that was ended soon after, not at once.
        ASSERT_TRUE(WaitUntil(10000, [] { return NotificationAreaIcons() == 0; }))
            << "an earlier program's icons are still shown";
    }

    void TearDown() override {
        m_tray.Stop();
        m_monitor.Stop();
        CloseViewers();
        ::DeleteFileA(m_languageFile.c_str());
        ::DeleteFileA((m_installDirectory + "\\Dormak.exe").c_str());
        ::DeleteFileA((m_installDirectory + "\\PHOVU.EXE").c_str());
        ::RemoveDirectoryA(m_installDirectory.c_str());
        ::DeleteFileA(m_logPath.c_str());
        SimulatedCameraTest::TearDown();
    }

    static void CloseViewers() {
        while (HWND viewer = ::FindWindowA(nullptr, VIEWER_TITLE)) {
            DWORD id = 0;
            ::GetWindowThreadProcessId(viewer, &id);
            HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
            if (!process)
                break;
            ::TerminateProcess(process, 99);
            ::WaitForSingleObject(process, 5000);
            ::CloseHandle(process);
        }
    }

    // Starts the tray program and waits for its first status tick to find the camera.
    void StartTray() {
        ASSERT_TRUE(m_tray.Start("\"" + m_installDirectory + "\\Dormak.exe\"", m_installDirectory));
        ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] { return Windows().dialog != nullptr; }));
        ASSERT_TRUE(WaitForLine("100\tplug in and play!", START_TIMEOUT_MS)) << LogText();
    }

    ProcessWindows Windows() {
        ProcessWindows windows = {m_tray.Id(), nullptr, 0};
        ::EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&windows));
        return windows;
    }

    // The icons the tray program shows: no other program shows any.
    static int Icons() { return NotificationAreaIcons(); }

    std::string LogText() { return ReadWholeFile(m_logPath); }

    // The line at or after m_nLogCursor; the cursor moves past it.
    bool WaitForLine(const std::string& line, DWORD timeoutMs) {
        return WaitUntil(timeoutMs, [&] {
            const std::string text = LogText();
            const size_t found = text.find(line + "\n", m_nLogCursor);
            if (found == std::string::npos || (found > 0 && text[found - 1] != '\n'))
                return false;
            m_nLogCursor = found + line.size() + 1;
            return true;
        });
    }

    // A message to the dialog, handled when this returns.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutA(Windows().dialog, message, wParam, lParam, SMTO_NORMAL, 5000,
                              &answer);
        return static_cast<LRESULT>(answer);
    }

    void SendExitRequest() {
        COPYDATASTRUCT data = {4402, 5, const_cast<char*>("EXIT")};
        Send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    }

    // Unplugs and plugs the camera again, and waits for the status ticks that follow.
    void UnplugAndPlug() {
        ASSERT_EQ(SimCam({"unplug"}), 0);
        ASSERT_TRUE(WaitForLine("100\tplug out or stop", 5000)) << LogText();
        ASSERT_EQ(SimCam({"plug"}), 0);
        ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    }

    std::string m_languageFile;
    std::string m_installDirectory;
    std::string m_logPath;
    size_t m_nLogCursor = 0;
    Process m_monitor;
    Process m_tray;
};

TEST_F(TrayRoadsTest, MinimiseAndRestoreOfTheHiddenDialogDecideWhetherIconsAreMade) {
    WriteStatusDword("Dormak", 1);
    StartTray();
    ASSERT_TRUE(WaitUntil(3000, [&] { return Icons() == 1; })) << Icons();

    // Restored: the camera's comings and goings make no icon any more.
    Send(WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(::IsWindowVisible(Windows().dialog));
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
    EXPECT_EQ(Windows().visible, 0);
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
    EXPECT_EQ(Windows().visible, 0);

    // A snapshot opens the viewer.
    ::PostMessageA(Windows().dialog, WM_COMMAND, 32760 + 2, 0);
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
    EXPECT_EQ(Windows().visible, 0);

    SendExitRequest();
    EXPECT_TRUE(m_tray.WaitForExit(10000));
    ::DeleteFileA((recorder + ".args").c_str());
    ::DeleteFileA(recorder.c_str());
    ::RemoveDirectoryA(directory.c_str());
}

TEST_F(TrayRoadsTest, WithoutTheIconSwitchTheMenusExitStillEndsTheProgram) {
    StartTray(); // no Dormak value at all: it counts as 0
    EXPECT_EQ(Icons(), 0);
    ::PostMessageA(Windows().dialog, WM_COMMAND, 32798, 0);
    EXPECT_TRUE(m_tray.WaitForExit(10000));
}

} // namespace
