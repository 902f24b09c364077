// Times a snapshot command until the viewer shows the picture, on the generic webcam's road and
// on the Velmora camera's, in alternating rounds of one run: the installed Dormak.exe with the
// simulated camera (both devices registered, the Velmora one plugged in and out between the
// roads), the debug monitor, and PHOVU.EXE as their own processes under Wine.
//
//   snapshot_road_benchmark.exe [ROUNDS [FORMATS]]    (11 rounds, "yuy2:640x480")
#include "e2e/tray/TrayProcessFixture.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

#include "tools/simcam/SimCamClasses.h"
#include "tray/device/CameraContract.h"
#include "tray/device/DeviceChoice.h"
#include "tray/ui/TrayTables.h"

#include "framework/Handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

int g_rounds = 11;
std::string g_formats = "yuy2:640x480";

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

BOOL CALLBACK ConsiderChild(HWND child, LPARAM context) {
    char name[64] = {};
    ::GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "ToolbarWindow32" || !::IsWindowVisible(child))
        return TRUE;
    RECT client = {};
    ::GetClientRect(child, &client);
    auto* best = reinterpret_cast<std::pair<HWND, LONG>*>(context);
    if (client.right * client.bottom > best->second)
        *best = {child, client.right * client.bottom};
    return TRUE;
}

// The screen shows the colour bars in the viewer's view: most of eight points across the
// picture's middle row (at 100 %, from the view's top left) differ from each other, where an
// unpainted or empty view shows one colour.
bool ShowsTheBars(HWND viewer, int width, int height) {
    std::pair<HWND, LONG> view = {nullptr, 0};
    ::EnumChildWindows(viewer, ConsiderChild, reinterpret_cast<LPARAM>(&view));
    RECT client = {};
    if (!view.first || !::GetClientRect(view.first, &client))
        return false;
    const int shownWidth = std::min<int>(width, client.right);
    const int y = std::min<int>(height, client.bottom) / 2;
    WindowDC screen(nullptr);
    std::set<COLORREF> colours;
    for (int bar = 0; bar < 8; ++bar) {
        POINT point = {(2 * bar + 1) * shownWidth / 16, y};
        ::ClientToScreen(view.first, &point);
        colours.insert(::GetPixel(screen.Get(), point.x, point.y));
    }
    return colours.size() >= 6;
}

class SnapshotRoadBenchmark : public TrayProcessTest {
protected:
    SnapshotRoadBenchmark() : TrayProcessTest({"install", "qltmon.log", true, true}) {}

    void SetUp() override {
        TrayProcessTest::SetUp();
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
        ASSERT_EQ(SimCam({"set", "formats", g_formats}), 0);
        UniqueRegKey key;
        const DWORD on = 1;
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr, 0,
                                    KEY_SET_VALUE, nullptr, key.Receive(), nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegSetValueExA(key.Get(), SETTINGS_VALUE_ANY_WEBCAM, 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&on), sizeof on),
                  ERROR_SUCCESS);
    }

    struct Timing {
        double launched = -1; // the monitor's log says the viewer was started
        double shown = -1;    // the bars on screen
    };

    // From the command posted to the viewer's start and to the bars on screen; negative for
    // what never came.
    Timing TimeSnapshot(int command, int width, int height) {
        const size_t launches = CountLinesStartingWith(LogLines(), "100\tPHOVU.EXE");
        LARGE_INTEGER start, now;
        ::QueryPerformanceCounter(&start);
        ::PostMessageA(Dialog(), WM_COMMAND, static_cast<WPARAM>(command), 0);
        Timing timing;
        double& shown = timing.shown;
        for (;;) {
            ::QueryPerformanceCounter(&now);
            if (timing.launched < 0 &&
                CountLinesStartingWith(LogLines(), "100\tPHOVU.EXE") > launches)
                timing.launched = Milliseconds(start, now);
            const HWND viewer = WaitForTopLevelWindow(VIEWER_TITLE, 0, 0);
            if (viewer && ShowsTheBars(viewer, width, height)) {
                shown = Milliseconds(start, now);
                break;
            }
            if (Milliseconds(start, now) > START_TIMEOUT_MS)
                break;
            ::Sleep(1);
        }
        CloseViewers();
        WaitUntil(5000, [] { return WaitForTopLevelWindow(VIEWER_TITLE, 0, 0) == nullptr; });
        return timing;
    }
};

TEST_F(SnapshotRoadBenchmark, GenericWebcamAgainstTheVelmoraCamera) {
    StartTray();
    // The generic road's first size is the first format's; the Velmora road's index of the same
    // size in the resolution names.
    const int width = std::atoi(g_formats.substr(g_formats.find(':') + 1).c_str());
    const int height = std::atoi(g_formats.substr(g_formats.find('x') + 1).c_str());
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    int velmoraIndex = -1;
    for (int k = 0; k < RESOLUTION_COUNT; ++k)
        if (size == g_resolutionNames[k])
            velmoraIndex = k;
    ASSERT_GE(velmoraIndex, 0) << size << " is no resolution of the Velmora camera";

    std::vector<double> generic, velmora, genericLaunch, velmoraLaunch;
    // One warm-up round of each road, not counted.
    for (int round = -1; round < g_rounds; ++round) {
        ASSERT_EQ(SimCam({"unplug"}), 0);
        ASSERT_TRUE(WaitForLine(std::string("100\twebcam: ") + SIMCAM_PLAIN_NAME, 10000))
            << LogText();
        ::Sleep(1500); // the status tick's round after the change
        const Timing g = TimeSnapshot(ID_SNAP_RESOLUTION_BASE, width, height);
        ASSERT_GT(g.shown, 0) << "generic road, round " << round << "\n" << LogText();

        ASSERT_EQ(SimCam({"plug"}), 0);
        ASSERT_TRUE(WaitForLine(std::string("100\t") + SIMCAM_CAMERA_NAME, 10000)) << LogText();
        ::Sleep(1500);
        const Timing v = TimeSnapshot(ID_SNAP_RESOLUTION_BASE + velmoraIndex, width, height);
        ASSERT_GT(v.shown, 0) << "Velmora road, round " << round << "\n" << LogText();
        if (round >= 0) {
            generic.push_back(g.shown);
            velmora.push_back(v.shown);
            genericLaunch.push_back(g.launched);
            velmoraLaunch.push_back(v.launched);
        }
        std::printf("round %2d: generic %7.1f ms (viewer started at %6.1f), Velmora %7.1f ms "
                    "(viewer started at %6.1f)\n",
                    round, g.shown, g.launched, v.shown, v.launched);
    }
    const double g = Median(generic), v = Median(velmora);
    std::printf("%s, %d rounds: generic webcam median %.1f ms (min %.1f, max %.1f), Velmora "
                "camera median %.1f ms (min %.1f, max %.1f), ratio %.2f\n",
                g_formats.c_str(), g_rounds, g, *std::min_element(generic.begin(), generic.end()),
                *std::max_element(generic.begin(), generic.end()), v,
                *std::min_element(velmora.begin(), velmora.end()),
                *std::max_element(velmora.begin(), velmora.end()), g / v);
    std::printf("the viewer started (the monitor's log, polled): generic at %.1f ms, Velmora at "
                "%.1f ms; from there to the picture: %.1f and %.1f ms\n",
                Median(genericLaunch), Median(velmoraLaunch), g - Median(genericLaunch),
                v - Median(velmoraLaunch));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        g_rounds = std::max(1, std::atoi(argv[1]));
    if (argc > 2)
        g_formats = argv[2];
    return RUN_ALL_TESTS();
}
