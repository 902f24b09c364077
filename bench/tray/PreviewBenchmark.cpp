// The live preview's cost: the installed Dormak.exe streaming 640 x 480 YUY2 at 30 frames a
// second from the simulated plain device, its processor time per second with the preview
// window shown (each frame converted, given its effect and drawn) against the same run with
// the window minimised (each frame only arriving in the sink and let go), in alternating rounds.
//
//   preview_benchmark.exe [ROUNDS [SECONDS [EFFECT]]]    (5 rounds of 5 s, no effect)
#include "e2e/tray/TrayProcessFixture.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"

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

int g_rounds = 5;
int g_seconds = 5;
int g_effect = 0; // an effects menu entry + 1; 0 for none

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.empty() ? 0
           : values.size() % 2 ? values[middle]
                               : (values[middle - 1] + values[middle]) / 2;
}

void SetUserDword(const char* name, DWORD value) {
    UniqueRegKey key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH, 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, key.Receive(), nullptr) == ERROR_SUCCESS)
        ::RegSetValueExA(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                         sizeof value);
}

class PreviewBenchmark : public TrayProcessTest {
protected:
    PreviewBenchmark() : TrayProcessTest({"install", "qltmon.log", true, true}) {}

    void SetUp() override {
        TrayProcessTest::SetUp();
        ASSERT_EQ(SimCam({"unregister"}), 0);
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
        ASSERT_EQ(SimCam({"set", "formats", "yuy2:640x480"}), 0);
        SetUserDword(SETTINGS_VALUE_ANY_WEBCAM, 1);
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                             SETTINGS_VALUE_WEBCAM_EFFECT);
    }
    void TearDown() override {
        SetUserDword(SETTINGS_VALUE_ANY_WEBCAM, 0);
        ::RegDeleteKeyValueA(HKEY_CURRENT_USER, USER_QUICK_LAUNCH_KEY_PATH,
                             SETTINGS_VALUE_WEBCAM_EFFECT);
        TrayProcessTest::TearDown();
    }

    // Milliseconds of processor time a second, over the benchmark's seconds.
    double CpuPerSecond(const std::string& marker) {
        const long long before = HostCpuNanoseconds(marker);
        const DWORD start = ::GetTickCount();
        ::Sleep(static_cast<DWORD>(g_seconds) * 1000);
        const long long used = HostCpuNanoseconds(marker) - before;
        return static_cast<double>(used) / 1e6 / ((::GetTickCount() - start) / 1000.0);
    }
};

TEST_F(PreviewBenchmark, ShownAgainstMinimised) {
    WriteStatusDword("debug", 0);
    ASSERT_TRUE(m_tray.Start(TrayCommandLine(), m_installDirectory));
    ASSERT_TRUE(WaitUntil(START_TIMEOUT_MS, [&] { return Dialog() != nullptr; }));
    ::Sleep(2000);
    const std::string marker = m_installDirectory.substr(m_installDirectory.rfind('\\') + 1);
    const double idle = CpuPerSecond(marker);
    if (g_effect > 0)
        ::PostMessageA(Dialog(), WM_COMMAND, static_cast<WPARAM>(ID_EFFECT_BASE + g_effect - 1), 0);
    ::PostMessageA(Dialog(), WM_COMMAND, ID_LIVE_PREVIEW, 0);
    HWND preview = WaitForTopLevelWindow("Live Preview", m_tray.Id(), 10000);
    ASSERT_NE(preview, nullptr);
    ::Sleep(2000);
    std::vector<double> shown, minimised;
    for (int round = 0; round < g_rounds; ++round) {
        ::PostMessageA(preview, WM_SYSCOMMAND, SC_RESTORE, 0);
        ::Sleep(500);
        shown.push_back(CpuPerSecond(marker));
        ::PostMessageA(preview, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        ::Sleep(500);
        minimised.push_back(CpuPerSecond(marker));
        std::printf("round %d: shown %.1f ms/s, minimised (frames only arriving) %.1f ms/s\n",
                    round + 1, shown.back(), minimised.back());
    }
    const double showing = Median(shown), arriving = Median(minimised);
    std::printf("Dormak.exe, 640x480 YUY2 at 30 frames/s%s, %d rounds of %d s: idle %.2f ms/s; "
                "preview shown %.1f ms/s, minimised %.1f ms/s: showing the frames costs "
                "%.1f ms/s, %.2f ms a frame\n",
                g_effect > 0 ? (", effect entry " + std::to_string(g_effect)).c_str() : "",
                g_rounds, g_seconds, idle, showing, arriving, showing - arriving,
                (showing - arriving) / 30.0);
    ::PostMessageA(Dialog(), WM_COMMAND, ID_MENU_EXIT, 0);
    EXPECT_TRUE(m_tray.WaitForExit(5000));
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        g_rounds = std::max(1, std::atoi(argv[1]));
    if (argc > 2)
        g_seconds = std::max(1, std::atoi(argv[2]));
    if (argc > 3)
        g_effect = std::max(0, std::atoi(argv[3]));
    return RUN_ALL_TESTS();
}
