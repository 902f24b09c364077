// Dormak.exe with a generic webcam (the simulated plain device streaming as one), as its own
// process: a snapshot at each size the camera lists ends in the viewer showing the camera's
// frame taken after the command, and the self-timer's five seconds later.
#include "e2e/tray/TrayProcessFixture.h"
#include "support/Artifacts.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

#include "tools/simcam/FrameMaker.h"
#include "tray/device/DeviceChoice.h"
#include "tray/ui/TrayTables.h"

#include "framework/Handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The user's own "any webcam" value, as the menu's switch stores it.
::testing::AssertionResult SetUserAnyWebcam(DWORD on) {
    UniqueRegKey key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, key.Receive(), nullptr) != ERROR_SUCCESS ||
        ::RegSetValueExA(key.Get(), SETTINGS_VALUE_ANY_WEBCAM, 0, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&on), sizeof on) != ERROR_SUCCESS)
        return ::testing::AssertionFailure() << "cannot store the switch";
    return ::testing::AssertionSuccess();
}

// The viewer's view: its largest child that is not a bar.
struct ViewSearch {
    HWND best = nullptr;
    LONG area = 0;
};

BOOL CALLBACK ConsiderChild(HWND child, LPARAM context) {
    char name[64] = {};
    ::GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "ToolbarWindow32" || !::IsWindowVisible(child))
        return TRUE;
    RECT client = {};
    ::GetClientRect(child, &client);
    auto* search = reinterpret_cast<ViewSearch*>(context);
    const LONG area = client.right * client.bottom;
    if (area > search->area) {
        search->area = area;
        search->best = child;
    }
    return TRUE;
}

HWND ViewOf(HWND frame) {
    ViewSearch search;
    ::EnumChildWindows(frame, ConsiderChild, reinterpret_cast<LPARAM>(&search));
    return search.best;
}

// The frame counter the camera drew, read from what the viewer shows of the picture's top
// left (the picture at 100 %, scrolled to its start); false when it cannot be read.
bool CounterShownBy(HWND viewer, uint16_t pictureWidth, uint32_t& counter) {
    const HWND view = ViewOf(viewer);
    if (!view)
        return false;
    // From the screen: the view belongs to another process.
    const Screenshot shot = CaptureWindowOnScreen(view);
    if (shot.width < FRAME_COUNTER_BITS * FrameCounterBlock(pictureWidth))
        return false;
    return ReadFrameCounter(
        pictureWidth,
        [&](int x, int y) {
            return x < shot.width && y < shot.height ? PixelLuma(shot.At(x, y)) : 0;
        },
        counter);
}

// The number the camera's counter had at this moment: thirtieths of a second of the tick.
uint32_t CounterNow() {
    return FrameCounterValue(static_cast<uint32_t>(::GetTickCount() / 1000.0 * 30.0));
}

class TrayWebcamTest : public TrayProcessTest {
protected:
    TrayWebcamTest() : TrayProcessTest({"install", "qltmon.log", true, true}) {}

    void SetUp() override {
        TrayProcessTest::SetUp();
        ASSERT_EQ(SimCam({"unregister"}), 0);
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
        ASSERT_EQ(
            SimCam({"set", "formats", "yuy2:640x480,rgb24:322x240,i420:352x288,mjpg:800x600"}), 0);
        ASSERT_TRUE(SetUserAnyWebcam(1));
    }
    void TearDown() override {
        SetUserAnyWebcam(0);
        TrayProcessTest::TearDown();
    }

    void Command(UINT id) { ::PostMessageA(Dialog(), WM_COMMAND, id, 0); }

    // Waits for the viewer this snapshot started, reads the counter it shows and closes it.
    void ExpectViewerShowsAFrameAfter(uint32_t before, uint16_t width, uint32_t minimumFrames,
                                      const std::string& artifact) {
        HWND viewer = WaitForTopLevelWindow("snap.dat - PHOVU", 0, START_TIMEOUT_MS);
        ASSERT_NE(viewer, nullptr);
        ::Sleep(500);
        WritePng(ArtifactPath(artifact), CaptureWindowOnScreen(viewer));
        uint32_t shown = 0;
        EXPECT_TRUE(CounterShownBy(viewer, width, shown)) << artifact;
        const uint32_t later = FrameCounterValue(shown - before);
        EXPECT_GE(later, minimumFrames) << artifact;
        EXPECT_LT(later, 30u * 20) << artifact; // a frame of this run, not one from long ago
        CloseViewers();
        EXPECT_TRUE(WaitUntil(
            5000, [] { return WaitForTopLevelWindow("snap.dat - PHOVU", 0, 0) == nullptr; }));
    }
};

TEST_F(TrayWebcamTest, ASnapshotAtEachListedSizeEndsInTheViewerWithAFrameTakenAfterTheCommand) {
    StartTray(std::string("100\twebcam: ") + "Video Device (simulated)");
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    // The submenu's order: by pixels.
    struct Size {
        uint16_t width, height;
    };
    const Size sizes[] = {{322, 240}, {352, 288}, {640, 480}, {800, 600}};
    for (size_t k = 0; k < 4; ++k) {
        const std::string name =
            std::to_string(sizes[k].width) + "x" + std::to_string(sizes[k].height);
        SCOPED_TRACE(name);
        const uint32_t before = CounterNow();
        Command(static_cast<UINT>(ID_SNAP_RESOLUTION_BASE + k));
        ASSERT_TRUE(WaitForLine("100\twebcam snapshot " + name, 5000)) << LogText();
        ExpectViewerShowsAFrameAfter(before, sizes[k].width, 1, "tray-webcam-" + name + ".png");
    }
    EXPECT_EQ(CountLinesStartingWith(LogLines(), "100\tPHOVU.EXE"), 4u);
    EXPECT_TRUE(m_tray.Running());
}

TEST_F(TrayWebcamTest, TheSelfTimersSnapshotIsFiveSecondsOfFramesLater) {
    StartTray(std::string("100\twebcam: ") + "Video Device (simulated)");
    ASSERT_TRUE(WaitForLine("100\tplug in and play!", 5000)) << LogText();
    Command(ID_SNAPONE_DELAY);
    ::Sleep(300);
    const uint32_t before = CounterNow();
    Command(static_cast<UINT>(ID_SNAP_RESOLUTION_BASE + 2)); // 640x480
    for (int number = 5; number >= 1; --number)
        ASSERT_TRUE(WaitForLine("102\t" + std::to_string(number), 4000)) << LogText();
    ASSERT_TRUE(WaitForLine("100\twebcam snapshot 640x480", 5000)) << LogText();
    // Four seconds at the least between 5 and the capture, at 30 frames a second.
    ExpectViewerShowsAFrameAfter(before, 640, 4 * 30, "tray-webcam-self-timer.png");
}

// The idle benchmark with a generic webcam (60 s, COMPANION_IDLE_SECONDS): run with
// --gtest_also_run_disabled_tests beside DISABLED_IdleForAMinuteWithTheCameraPresent. No graph
// runs while idle: the process keeps its threads through the minute, a snapshot's graph adds
// its streaming threads only while it is taken, and they are gone again after it.
TEST_F(TrayWebcamTest, DISABLED_IdleForAMinuteWithAGenericWebcamPresent) {
    WriteStatusDword("debug", 0);
    ASSERT_TRUE(m_tray.Start(TrayCommandLine(), m_installDirectory));
    ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] { return Dialog() != nullptr; }));
    ::Sleep(2000);
    const std::string marker = m_installDirectory.substr(m_installDirectory.rfind('\\') + 1);
    const int idleThreads = HostThreadCount(marker);
    const long long before = HostCpuNanoseconds(marker);
    ASSERT_GT(before, 0);
    DWORD seconds = 60;
    if (const char* wanted = std::getenv("COMPANION_IDLE_SECONDS"))
        seconds = static_cast<DWORD>(std::max(10, std::atoi(wanted)));
    const DWORD start = ::GetTickCount();
    ::Sleep(seconds * 1000);
    const double used = static_cast<double>(HostCpuNanoseconds(marker) - before) / 1e6;
    const double elapsed = ::GetTickCount() - start;
    const double percent = 100.0 * used / elapsed;
    const int threadsAfter = HostThreadCount(marker);
    std::printf("Dormak.exe idle with a generic webcam: %.2f ms of CPU in %.0f ms = %.4f %% of a "
                "core, %d threads\n",
                used, elapsed, percent, threadsAfter);
    EXPECT_LE(percent, 0.03);
    EXPECT_EQ(threadsAfter, idleThreads);

    // The counting sees a graph: more threads while the snapshot is taken, the idle count after.
    int most = idleThreads;
    Command(static_cast<UINT>(ID_SNAP_RESOLUTION_BASE + 2)); // 640x480
    HWND viewer = nullptr;
    ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] {
        most = std::max(most, HostThreadCount(marker));
        viewer = WaitForTopLevelWindow(VIEWER_TITLE, 0, 0);
        return viewer != nullptr;
    }));
    std::printf("while the snapshot was taken: %d threads at most\n", most);
    EXPECT_GT(most, idleThreads);
    CloseViewers();
    EXPECT_TRUE(WaitUntil(5000, [&] { return HostThreadCount(marker) == idleThreads; }))
        << HostThreadCount(marker) << " threads, " << idleThreads << " before the snapshot";
}

} // namespace
