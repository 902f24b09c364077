// Dormak.exe over its whole life, as its own process: one copy per session, its icon back after
// the shell restarts, and many starts and ends in a row that all end cleanly.
#include "e2e/ChildProcess.h"
#include "tray/SimulatedCameraFixture.h"
#include "tray/WineTestSupport.h"

#include "tray/controller/DormakApp.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr DWORD START_TIMEOUT_MS = 20000;
constexpr DWORD EXIT_TIMEOUT_MS = 10000;
constexpr char DIALOG_TITLE[] = "Velmora System Tray";
constexpr UINT ICON_PRESENT = 130;
constexpr UINT ICON_ABSENT = 131;

struct WindowSearch {
    DWORD processId;   // 0: every process
    const char* title; // null: any title
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    char title[64] = {};
    ::GetWindowTextA(window, title, sizeof title);
    if ((search->processId == 0 || owner == search->processId) &&
        (!search->title || std::strcmp(title, search->title) == 0))
        search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> TopLevelWindows(DWORD processId, const char* title = nullptr) {
    WindowSearch search = {processId, title, {}};
    ::EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Whether the notification area holds this icon: the shell modifies only an icon it has.
bool IconShown(HWND window, UINT id) {
    NOTIFYICONDATAA icon = {};
    icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    icon.hWnd = window;
    icon.uID = id;
    return ::Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE;
}

// Every icon of the process's windows, as (window, id).
std::vector<std::pair<HWND, UINT>> IconsOf(DWORD processId) {
    std::vector<std::pair<HWND, UINT>> icons;
    for (HWND window : TopLevelWindows(processId))
        for (UINT id : {ICON_PRESENT, ICON_ABSENT})
            if (IconShown(window, id))
                icons.emplace_back(window, id);
    return icons;
}

// What a shell that restarts does: it has lost every icon and tells every top-level window.
void RestartShell(const std::vector<std::pair<HWND, UINT>>& icons) {
    for (const auto& icon : icons) {
        NOTIFYICONDATAA record = {};
        record.cbSize = NOTIFYICONDATAA_V1_SIZE;
        record.hWnd = icon.first;
        record.uID = icon.second;
        ::Shell_NotifyIconA(NIM_DELETE, &record);
    }
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutA(HWND_BROADCAST, ::RegisterWindowMessageA("TaskbarCreated"), 0, 0,
                          SMTO_NORMAL, 5000, &answer);
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class TrayLifetimeTest : public SimulatedCameraTest {
protected:
    void SetUp() override {
        SimulatedCameraTest::SetUp();
        if (HasFatalFailure())
            return;
        m_installDirectory = WindowsTempPath("lifetime");
        ::CreateDirectoryA(m_installDirectory.c_str(), nullptr);
        ASSERT_TRUE(
            ::CopyFileA(WindowsPath(COMPANION_DORMAK_EXE).c_str(), TrayPath().c_str(), FALSE));
        ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_PHOVU_EXE).c_str(),
                                (m_installDirectory + "\\PHOVU.EXE").c_str(), FALSE));
        m_logPath = WindowsTempPath("lifetime.log");
        ::DeleteFileA(m_logPath.c_str());
        WriteStatusDword("debug", 103);
        WriteStatusDword("Dormak", 1);
        ASSERT_TRUE(m_monitor.Start("\"" + QltmonExePath() + "\" \"" + m_logPath + "\""));
        ASSERT_NE(WaitForWindowTitled("QLTMsgBox", START_TIMEOUT_MS), nullptr);
    }

    void TearDown() override {
        m_tray.Stop();
        m_monitor.Stop();
        for (HWND viewer : TopLevelWindows(0, "snap.dat - PHOVU"))
            ::PostMessageA(viewer, WM_CLOSE, 0, 0);
        WaitUntil(5000, [] { return TopLevelWindows(0, "snap.dat - PHOVU").empty(); });
        ::DeleteFileA(TrayPath().c_str());
        ::DeleteFileA((m_installDirectory + "\\PHOVU.EXE").c_str());
        ::RemoveDirectoryA(m_installDirectory.c_str());
        ::DeleteFileA(m_logPath.c_str());
        SimulatedCameraTest::TearDown();
    }

    std::string TrayPath() const { return m_installDirectory + "\\Dormak.exe"; }
    std::string TrayCommandLine() const { return "\"" + TrayPath() + "\""; }
    std::string LogText() { return ReadWholeFile(m_logPath); }

    // Waits until the monitor's log holds `line` (a whole line) `count` times.
    bool WaitForLineCount(const std::string& line, size_t count, DWORD timeoutMs) {
        return WaitUntil(timeoutMs, [&] { return CountOf(LogText(), line + "\n") >= count; });
    }

    HWND DialogOf(const Process& tray) {
        const std::vector<HWND> dialogs = TopLevelWindows(tray.Id(), DIALOG_TITLE);
        return dialogs.empty() ? nullptr : dialogs.front();
    }

    // Starts a tray program and waits until it has found the camera (the `n`-th time).
    void StartTray(Process& tray, size_t plugIns) {
        ASSERT_TRUE(tray.Start(TrayCommandLine(), m_installDirectory));
        ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] { return DialogOf(tray) != nullptr; }));
        ASSERT_TRUE(WaitForLineCount("100\tplug in and play!", plugIns, START_TIMEOUT_MS))
            << LogText();
    }

    void SendExitRequest(const Process& tray) {
        COPYDATASTRUCT data = {4402, 5, const_cast<char*>("EXIT")};
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutA(DialogOf(tray), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                              SMTO_NORMAL, 5000, &answer);
    }

    void ExpectCleanEnd(const Process& tray) {
        ASSERT_TRUE(tray.WaitForExit(EXIT_TIMEOUT_MS));
        DWORD code = 0;
        ASSERT_TRUE(tray.ExitCode(code));
        EXPECT_EQ(code, DORMAK_END_CODE);
    }

    std::string m_installDirectory;
    std::string m_logPath;
    Process m_monitor;
    Process m_tray;
};

TEST_F(TrayLifetimeTest, ASecondStartEndsAtOnceAndTheFirstKeepsWorking) {
    const std::string recorder = m_installDirectory + "\\recorder.exe";
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_RECORDER_EXE).c_str(), recorder.c_str(), FALSE));
    ::DeleteFileA((recorder + ".args").c_str());
    WriteStatusBytes("QuickLaunch", REG_SZ, recorder.data(), static_cast<DWORD>(recorder.size()));
    StartTray(m_tray, 1);
    ASSERT_FALSE(HasFatalFailure());

    // The logon entry, the setup program or a double click, while the first runs.
    Process second;
    ASSERT_TRUE(second.Start(TrayCommandLine(), m_installDirectory));
    ExpectCleanEnd(second);
    // It made no dialog, sent no text, started no thread and asked the driver for nothing.
    const std::string log = LogText();
    EXPECT_EQ(CountOf(log, "\tCDormakDlg, ulCameraStatus"), 1u) << log;
    EXPECT_EQ(CountOf(log, "\tClearCameraStatus 0x0\n"), 1u) << log;
    EXPECT_EQ(CountOf(log, "\tThread Start\n"), 1u) << log;
    EXPECT_EQ(TopLevelWindows(0, DIALOG_TITLE).size(), 1u);
    EXPECT_EQ(IconsOf(m_tray.Id()).size(), 1u);

    // One press, one start of the quick-launch program; one snapshot, one viewer.
    ASSERT_EQ(SimCam({"press"}), 0);
    ASSERT_TRUE(WaitUntil(10000, [&] { return Exists(recorder + ".args"); }));
    ASSERT_TRUE(WaitForLineCount("100\t" + recorder, 1, 5000)) << LogText();
    ::PostMessageA(DialogOf(m_tray), WM_COMMAND, 32760 + 0, 0);
    ASSERT_TRUE(WaitForLineCount("100\tPHOVU.EXE", 1, START_TIMEOUT_MS)) << LogText();
    ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS,
                          [] { return !TopLevelWindows(0, "snap.dat - PHOVU").empty(); }));
    // A second of ticks more, in which a second program would have acted too.
    ASSERT_TRUE(WaitForLineCount("103\tCheck snap button",
                                 CountOf(LogText(), "\tCheck snap button\n") + 2, 5000));
    EXPECT_EQ(CountOf(LogText(), "100\t" + recorder + "\n"), 1u) << LogText();
    EXPECT_EQ(CountOf(LogText(), "100\tPHOVU.EXE\n"), 1u) << LogText();
    EXPECT_EQ(TopLevelWindows(0, "snap.dat - PHOVU").size(), 1u);
    EXPECT_TRUE(m_tray.Running());

    // Once the first has ended, a new start runs.
    SendExitRequest(m_tray);
    ExpectCleanEnd(m_tray);
    Process third;
    StartTray(third, 2);
    EXPECT_TRUE(third.Running());
    SendExitRequest(third);
    ExpectCleanEnd(third);
    ::DeleteFileA((recorder + ".args").c_str());
    ::DeleteFileA(recorder.c_str());
}

TEST_F(TrayLifetimeTest, AfterTheShellRestartsTheIconOfTheCurrentStateIsBack) {
    StartTray(m_tray, 1);
    ASSERT_FALSE(HasFatalFailure());
    const UINT states[] = {ICON_PRESENT, ICON_ABSENT};
    for (UINT state : states) {
        if (state == ICON_ABSENT) {
            ASSERT_EQ(SimCam({"unplug"}), 0);
            ASSERT_TRUE(WaitForLineCount("100\tplug out or stop", 1, 5000)) << LogText();
        }
        const std::vector<std::pair<HWND, UINT>> before = IconsOf(m_tray.Id());
        ASSERT_EQ(before.size(), 1u) << state;
        EXPECT_EQ(before[0].second, state);
        RestartShell(before);
        EXPECT_EQ(IconsOf(m_tray.Id()), before) << state;
    }
    SendExitRequest(m_tray);
    ExpectCleanEnd(m_tray);
}

TEST_F(TrayLifetimeTest, WithoutTheIconSwitchARestartedShellGetsNoIcon) {
    WriteStatusDword("Dormak", 0);
    StartTray(m_tray, 1);
    ASSERT_FALSE(HasFatalFailure());
    RestartShell({});
    EXPECT_TRUE(IconsOf(m_tray.Id()).empty());
    EXPECT_TRUE(m_tray.Running());
}

// Many starts and ends in a row, half by the menu's Exit and half by the quit request, while
// every core is busy: each one ends on time and with the program's own exit code.
TEST_F(TrayLifetimeTest, ManyStartsAndEndsUnderLoadAllEndCleanly) {
    WriteStatusDword("debug", 0); // the busiest poll thread: no round trip to the monitor
    std::atomic<bool> busy{true};
    std::vector<std::thread> load;
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i)
        load.emplace_back([&busy] {
            volatile unsigned long spin = 0;
            while (busy)
                ++spin;
        });
    constexpr int RUNS = 12;
    for (int run = 0; run < RUNS && !HasFailure(); ++run) {
        Process tray;
        ClearRequestLog();
        ASSERT_TRUE(tray.Start(TrayCommandLine(), m_installDirectory));
        // Running: the poll thread has asked the camera at least once.
        ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [] {
            return CountLinesStartingWith(SimCamLogLines(), "set 14 ") >= 1;
        })) << run;
        ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] { return DialogOf(tray) != nullptr; }));
        if (run % 2 == 0)
            ::PostMessageA(DialogOf(tray), WM_COMMAND, 32798, 0);
        else
            SendExitRequest(tray);
        ExpectCleanEnd(tray);
    }
    busy = false;
    for (std::thread& thread : load)
        thread.join();
}

} // namespace
