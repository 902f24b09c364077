// Dormak.exe over its whole life, as its own process: one copy per session, its icon back after
// the shell restarts, and many starts and ends in a row that all end cleanly.
#include "e2e/tray/TrayProcessFixture.h"
#include "support/ChildProcess.h"
#include "support/TrayOpenStates.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

#include "tray/controller/DormakApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr DWORD EXIT_TIMEOUT_MS = 10000;
constexpr UINT ICON_PRESENT = 130;
constexpr UINT ICON_ABSENT = 131;

// What a shell that restarts does: it has lost every icon and tells every top-level window.
void RestartShell(const std::vector<std::pair<HWND, UINT>>& icons) {
    for (const auto& icon : icons)
        ForgetIcon(icon.first, icon.second);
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

class TrayLifetimeTest : public TrayProcessTest {
protected:
    TrayLifetimeTest() : TrayProcessTest({"lifetime", "lifetime.log", false, true}) {}

    // Waits until the monitor's log holds `line` (a whole line) `count` times.
    bool WaitForLineCount(const std::string& line, size_t count, DWORD timeoutMs) {
        return WaitUntil(timeoutMs, [&] { return CountOf(LogText(), line + "\n") >= count; });
    }

    // Starts a tray program and waits until it has found the camera (the `n`-th time).
    void StartTray(Process& tray, size_t plugIns) {
        ASSERT_TRUE(tray.Start(TrayCommandLine(), m_installDirectory));
        ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] { return DialogOf(tray) != nullptr; }));
        ASSERT_TRUE(WaitForLineCount("100\tplug in and play!", plugIns, START_TIMEOUT_MS))
            << LogText();
    }

    void ExpectCleanEnd(const Process& tray) {
        ASSERT_TRUE(tray.WaitForExit(EXIT_TIMEOUT_MS));
        DWORD code = 0;
        ASSERT_TRUE(tray.ExitCode(code));
        EXPECT_EQ(code, DORMAK_END_CODE);
    }
};

TEST_F(TrayLifetimeTest, ASecondStartEndsAtOnceAndTheFirstKeepsWorking) {
    const std::string recorder = m_installDirectory + "\\recorder.exe";
    ASSERT_TRUE(::CopyFileA(WindowsPath(COMPANION_RECORDER_EXE).c_str(), recorder.c_str(), FALSE));
    ::DeleteFileA((recorder + ".args").c_str());
    ::DeleteFileA((recorder + ".started").c_str());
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
    EXPECT_EQ(TrayIconsOf(m_tray.Id()).size(), 1u);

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
    ::DeleteFileA((recorder + ".started").c_str());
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
        const std::vector<std::pair<HWND, UINT>> before = TrayIconsOf(m_tray.Id());
        ASSERT_EQ(before.size(), 1u) << state;
        EXPECT_EQ(before[0].second, state);
        RestartShell(before);
        EXPECT_EQ(TrayIconsOf(m_tray.Id()), before) << state;
    }
    SendExitRequest(m_tray);
    ExpectCleanEnd(m_tray);
}

TEST_F(TrayLifetimeTest, WithoutTheIconSwitchARestartedShellGetsNoIcon) {
    WriteStatusDword("Dormak", 0);
    StartTray(m_tray, 1);
    ASSERT_FALSE(HasFatalFailure());
    RestartShell({});
    EXPECT_TRUE(TrayIconsOf(m_tray.Id()).empty());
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

class TrayExitWhileOpenTest : public TrayLifetimeTest,
                              public ::testing::WithParamInterface<TrayOpenState> {};

// The setup program and the uninstaller end the program with the quit request, whatever the
// user left open: the process ends (not only its window), so a new start gets its icon.
TEST_P(TrayExitWhileOpenTest, TheQuitRequestEndsTheProcess) {
    TrayProcessTest::StartTray();
    const HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(OpenTrayState(GetParam(), dialog, START_TIMEOUT_MS), nullptr)
        << GetParam().name << " did not open";
    SendExitRequest();
    ExpectCleanEnd(m_tray);
    // The single-instance lock went with it: a new start runs.
    Process again;
    ASSERT_TRUE(again.Start(TrayCommandLine(), m_installDirectory));
    EXPECT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] { return DialogOf(again) != nullptr; }));
    SendExitRequest(again);
    ExpectCleanEnd(again);
}

INSTANTIATE_TEST_SUITE_P(EveryState, TrayExitWhileOpenTest,
                         ::testing::ValuesIn(TrayOpenStates()),
                         [](const ::testing::TestParamInfo<TrayOpenState>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
