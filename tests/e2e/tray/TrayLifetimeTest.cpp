// Dormak.exe over its whole life, as its own process: many starts and ends in a row that all
// end cleanly.
#include "e2e/ChildProcess.h"
#include "tray/SimulatedCameraFixture.h"
#include "tray/WineTestSupport.h"

#include "tray/controller/DormakApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr DWORD START_TIMEOUT_MS = 20000;
constexpr DWORD EXIT_TIMEOUT_MS = 10000;
constexpr char DIALOG_TITLE[] = "Velmora System Tray";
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
