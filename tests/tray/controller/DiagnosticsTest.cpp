// Diagnostic texts as the debug monitor qltmon receives and logs them.
#include "support/ChildProcess.h"
#include "support/ImportHook.h"
#include "support/WineTestSupport.h"

#include "tray/controller/DebugPrint.h"
#include "tray/controller/StatusRegister.h"
#include "tray/device/CameraContract.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Follows diagnostic texts out of the program to the window of a debug monitor. MonitorTest starts
// qltmon as a child process with a log file and waits for its window; its tests then send texts
// and compare the log's lines, each a level, a tab and the text. The DebugMonitorAbsent tests run
// without qltmon: they count calls of FindWindowA through an import hook, and one opens a
// receiving window of its own. Since a monitor is found by its title, no other window may bear
// that title when a test starts. The level g_nDebugLevel is global, so it is put back after each
// change.
class MonitorTest : public testing::Test {
protected:
    void SetUp() override {
        // Saved before the first assertion, because GoogleTest runs TearDown even after a fatal
        // failure in SetUp, and TearDown writes this value back.
        m_nSavedLevel = g_nDebugLevel;
        ASSERT_EQ(FindWindowA(nullptr, DEBUG_MONITOR_TITLE), nullptr)
            << "a monitor window is already open";
        m_strLogPath = WindowsTempPath("qltmon.log");
        DeleteFileA(m_strLogPath.c_str());
        // The quotes keep each path a single argument even if it contains spaces.
        ASSERT_TRUE(m_monitor.Start("\"" + QltmonExePath() + "\" \"" + m_strLogPath + "\""));
        // The window belongs to another process and appears some time after the start. A text sent
        // before then would find no monitor and be dropped.
        m_hMonitor = WaitForWindowTitled(DEBUG_MONITOR_TITLE, 20000);
        ASSERT_NE(m_hMonitor, nullptr) << "qltmon did not open its window";
    }

    void TearDown() override {
        g_nDebugLevel = m_nSavedLevel;
        // Null if SetUp stopped before the window was found.
        if (m_hMonitor)
            PostMessageA(m_hMonitor, WM_CLOSE, 0, 0);
        // The posted WM_CLOSE returns at once, so the process gets up to 10 seconds to end before
        // its log is deleted; a file still open can refuse deletion.
        m_monitor.WaitForExit(10000);
        m_monitor.Stop();
        DeleteFileA(m_strLogPath.c_str());
        DeleteStatusKey();
    }

    // The log's lines without their newline.
    std::vector<std::string> LogLines() const {
        // The tests read the log straight after sending, without waiting, so they rely on qltmon
        // having written a text by the time the send returns. A newline at the end adds no empty
        // line, but an empty line in between is kept: "a\n\nb\n" gives "a", "" and "b".
        std::vector<std::string> lines;
        const std::string text = ReadWholeFile(m_strLogPath);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            // A last line without a newline still counts; start then moves past the end and the
            // loop stops.
            if (end == std::string::npos)
                end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    std::string m_strLogPath;
    HWND m_hMonitor = nullptr;
    Process m_monitor;

private:
    int m_nSavedLevel = 0;
};

// Every search for a top-level window that this program's code makes, counted on its way
// to the system.
using FindWindowFunction = HWND(WINAPI*)(LPCSTR, LPCSTR);
// The real function, to which CountedFindWindow passes each call on. It is global because a
// replacement with FindWindowA's signature has no parameter for an object.
FindWindowFunction g_pFindWindow = nullptr;
std::atomic<int> g_nWindowSearches{0};
std::string g_strLastSearchedTitle;

HWND WINAPI CountedFindWindow(LPCSTR className, LPCSTR title) {
    ++g_nWindowSearches;
    // A search that names a class is noted as "<class>" even if it also gives a title. Finding the
    // monitor's title here therefore proves that the search went by title alone.
    g_strLastSearchedTitle = className ? "<class>" : title ? title : "<none>";
    return g_pFindWindow(className, title);
}

class CountedWindowSearches {
public:
    // The count and the last title are globals that start afresh here, so two of these objects at
    // the same time would disturb each other's count.
    CountedWindowSearches()
        : m_hook("user32", "FindWindowA", reinterpret_cast<void*>(&CountedFindWindow)) {
        g_pFindWindow = m_hook.OriginalAs<FindWindowFunction>();
        g_nWindowSearches = 0;
        g_strLastSearchedTitle.clear();
    }
    bool Installed() const { return m_hook.Installed(); }
    int Searches() const { return g_nWindowSearches.load(); }

private:
    ScopedImportHook m_hook;
};

// A debug monitor's window in this process, opened when the test wants one: the texts it is
// sent, as "level\ttext".
class MonitorWindowHere {
public:
    MonitorWindowHere() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Receive;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "DiagnosticsTestMonitor";
        ::RegisterClassA(&windowClass);
        // Created without WS_VISIBLE, the window never shows, but as a top-level window with the
        // monitor's title it can still be found.
        m_hWnd = ::CreateWindowExA(0, windowClass.lpszClassName, DEBUG_MONITOR_TITLE, WS_POPUP, 0,
                                   0, 1, 1, nullptr, nullptr, windowClass.hInstance, nullptr);
        ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~MonitorWindowHere() { ::DestroyWindow(m_hWnd); }
    // A copy would destroy the same window a second time, while the window's user data would still
    // point to the first object.
    MonitorWindowHere(const MonitorWindowHere&) = delete;
    MonitorWindowHere& operator=(const MonitorWindowHere&) = delete;

    HWND m_hWnd = nullptr;
    std::vector<std::string> m_texts;

private:
    static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Messages that arrive during CreateWindowExA find no object yet, as the pointer is stored
        // only afterwards; they go to DefWindowProcA.
        auto* self =
            reinterpret_cast<MonitorWindowHere*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_COPYDATA && self) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // The bytes are valid only while the message is handled, so they are copied. The
            // length comes from cbData, since no terminator has to follow them.
            self->m_texts.push_back(
                std::to_string(data->dwData) + "\t" +
                std::string(static_cast<const char*>(data->lpData), data->cbData));
            return TRUE;
        }
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
};

TEST(DebugMonitorAbsent, SendDebugTextGivesMinusOne) {
    ASSERT_EQ(FindWindowA(nullptr, DEBUG_MONITOR_TITLE), nullptr);
    // -1 reports that no monitor was found; a delivered text gives 0.
    EXPECT_EQ(SendDebugText(DBG_EVENT, "plug in and play!"), -1);
    const int saved = g_nDebugLevel;
    g_nDebugLevel = 103;
    {
        // Nobody listens: the text is looked for a monitor once and dropped, at once.
        CountedWindowSearches searches;
        ASSERT_TRUE(searches.Installed());
        // The unsigned difference of two tick counts stays right even if the counter wraps to zero
        // in between.
        const DWORD start = ::GetTickCount();
        DebugPrint(DBG_EVENT, "nobody listens");
        EXPECT_LT(::GetTickCount() - start, 1000u);
        EXPECT_EQ(searches.Searches(), 1);
        EXPECT_EQ(g_strLastSearchedTitle, DEBUG_MONITOR_TITLE);
    }
    // And the program goes on unchanged: the channel keeps its level, and a monitor opened
    // afterwards gets the next text, without the one nobody listened to.
    EXPECT_EQ(g_nDebugLevel, 103);
    {
        // The window belongs to this thread, so a sent message calls Receive directly: m_texts is
        // filled when DebugPrint returns, without a message loop.
        MonitorWindowHere monitor;
        ASSERT_NE(monitor.m_hWnd, nullptr);
        DebugPrint(DBG_EVENT, "plug out or stop");
        const std::vector<std::string> expected = {"100\tplug out or stop"};
        EXPECT_EQ(monitor.m_texts, expected);
    }
    g_nDebugLevel = saved;
}

// A text above the level costs one comparison: no window is looked for, monitor or not.
TEST(DebugMonitorAbsent, ATextAboveTheLevelLooksForNoWindow) {
    // With the key gone, ReadDebugLevel in the list below gives the level of a missing value.
    DeleteStatusKey();
    const int saved = g_nDebugLevel;
    CountedWindowSearches searches;
    ASSERT_TRUE(searches.Installed());
    // The level of a missing value among them, as the dialog reads it.
    for (int level : {99, 0, static_cast<int>(ReadDebugLevel()), -1}) {
        SCOPED_TRACE(level);
        g_nDebugLevel = level;
        g_nWindowSearches = 0;
        DebugPrint(DBG_EVENT, "plug in and play!");
        DebugPrint(DBG_DETAIL, "%s", "Check snap button");
        EXPECT_EQ(searches.Searches(), 0);
    }
    // The same texts where the level lets one or both through: one search for each sent.
    const std::vector<std::pair<int, int>> sent = {{100, 1}, {103, 2}};
    // Level 100 lets only DBG_EVENT through, level 103 also DBG_DETAIL. No monitor is open, yet
    // each text let through still costs its search.
    for (const auto& levelAndSearches : sent) {
        SCOPED_TRACE(levelAndSearches.first);
        g_nDebugLevel = levelAndSearches.first;
        g_nWindowSearches = 0;
        DebugPrint(DBG_EVENT, "plug in and play!");
        DebugPrint(DBG_DETAIL, "%s", "Check snap button");
        EXPECT_EQ(searches.Searches(), levelAndSearches.second);
    }
    g_nDebugLevel = saved;
}

TEST_F(MonitorTest, ArrivesWithItsLevelAndItsLengthWithoutTerminator) {
    g_nDebugLevel = 100;
    EXPECT_EQ(SendDebugText(DBG_EVENT, "plug in and play!"), 0);
    DebugPrint(DBG_EVENT, "plug out or stop");
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    // The monitor writes the counted bytes as they came: a terminator counted in would show.
    EXPECT_EQ(lines[0], "100\tplug in and play!");
    // "100" and the tab make 4 characters, the text 17.
    EXPECT_EQ(lines[0].size(), 4u + 17u);
    EXPECT_EQ(lines[1], "100\tplug out or stop");
}

TEST_F(MonitorTest, SendsTheLevelsUpToTheSwitch) {
    g_nDebugLevel = 102;
    DebugPrint(DBG_EVENT, "%s", "PHOVU.EXE");
    DebugPrint(DBG_THREAD, "Thread Start");
    DebugPrint(DBG_COUNTDOWN, "%d", 5);
    DebugPrint(DBG_DETAIL, "Check snap button");
    DebugPrint(DBG_COUNTDOWN, "Self-Timer Capture");
    const std::vector<std::string> expected = {"100\tPHOVU.EXE", "101\tThread Start", "102\t5",
                                               "102\tSelf-Timer Capture"};
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(MonitorTest, DisabledLevelsSendNothingAtAll) {
    for (int level : {99, 0}) {
        g_nDebugLevel = level;
        DebugPrint(DBG_EVENT, "plug in and play!");
        DebugPrint(DBG_DETAIL, "Check snap button");
    }
    // The marker proves that the monitor was listening all along, so the missing lines are texts
    // held back and not a dead channel.
    g_nDebugLevel = 100;
    DebugPrint(DBG_DETAIL, "Check snap button");
    DebugPrint(DBG_EVENT, "marker");
    const std::vector<std::string> expected = {"100\tmarker"};
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(MonitorTest, APercentSignArrivesUnchanged) {
    g_nDebugLevel = 100;
    DebugPrint(DBG_EVENT, "%s", "C:\\50%off\\run%d%s.exe");
    const std::vector<std::string> expected = {"100\tC:\\50%off\\run%d%s.exe"};
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(MonitorTest, StatusRequestsAreAnnouncedAtLevel103) {
    g_nDebugLevel = 103;
    // The text carries the whole resulting value, not the flag asked for: 0x1B loses 0x08 and
    // becomes 0x13, and below 0x01 gains 0x10 and becomes 0x11.
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x1B);
    ClearCameraStatus(STATUS_SNAPSHOT_READY); // no device open: only the text goes out
    WriteStatusDword(STATUS_VALUE_CAMERA_STATUS, 0x01);
    SetCameraStatus(STATUS_SELF_TIMER);
    const std::vector<std::string> expected = {"103\tClearCameraStatus 0x13",
                                               "103\tSetCameraStatus 0x11"};
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(MonitorTest, AnOverlongTextIsCutAt2047Characters) {
    g_nDebugLevel = 100;
    const std::string text(3000, 'w');
    DebugPrint(DBG_EVENT, "%s", text.c_str());
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    // The limit applies to the text alone. The level travels apart from it, so the logged line has
    // 4 + 2047 characters.
    EXPECT_EQ(lines[0], "100\t" + std::string(2047, 'w'));
}

TEST_F(MonitorTest, BothThreadsCanSend) {
    g_nDebugLevel = 103;
    std::thread poll([] { DebugPrint(DBG_THREAD, "Thread Start"); });
    // Joining before the next send fixes the order of the two lines in the log.
    poll.join();
    DebugPrint(DBG_EVENT, "plug in and play!");
    const std::vector<std::string> expected = {"101\tThread Start", "100\tplug in and play!"};
    EXPECT_EQ(LogLines(), expected);
}

} // namespace
