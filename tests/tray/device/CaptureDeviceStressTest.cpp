// Device checks against a poll thread that sends the button poll as fast as it can: the
// filter is never used while Close releases it, nothing leaks, every request is done or -1.
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "tray/device/CameraContract.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

constexpr int DEVICE_CHECKS = 10000;

// The checks may be shared among processes that run at once: COMPANION_DEVICE_CHECK_PARTS
// of them, each doing its share of the ten thousand.
int DeviceChecksOfThisPart() {
    const char* parts = std::getenv("COMPANION_DEVICE_CHECK_PARTS");
    const int count = parts ? std::atoi(parts) : 1;
    return count > 1 ? (DEVICE_CHECKS + count - 1) / count : DEVICE_CHECKS;
}

TEST_F(SimulatedCameraTest, TenThousandDeviceChecksAgainstThePollThread) {
    const int checks = DeviceChecksOfThisPart();
    OpenCamera();
    const std::string displayName = theCaptureDevice.m_strDisplayName;
    const std::string friendlyName = theCaptureDevice.m_strFriendlyName;
    ClearRequestLog();
    DWORD handlesBefore = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesBefore);

    std::atomic<bool> stop{false};
    std::atomic<long> done{0};
    std::atomic<long> refused{0};
    std::atomic<long> other{0};
    // Like the tray program's poll thread: it never initialises COM.
    std::thread poll([&] {
        while (!stop) {
            CameraRequest request = MakeCameraRequest(CAMERA_BUTTON_POLL_CODE);
            const int result = theCaptureDevice.SetProperty(CAMPROP_BUTTON_POLL, request);
            if (result == 0)
                ++done;
            else if (result == -1)
                ++refused;
            else
                ++other;
        }
    });

    const auto start = std::chrono::steady_clock::now();
    int probeFailures = 0;
    for (int check = 0; check < checks; ++check) {
        theCaptureDevice.Close();
        theCaptureDevice.m_strFriendlyName = friendlyName;
        theCaptureDevice.m_strDisplayName = displayName;
        theCaptureDevice.Open(displayName);
        CameraRequest probe;
        if (theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, probe) != 0 ||
            probe.dwWords[0] != 307200u)
            ++probeFailures;
    }
    stop = true;
    poll.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    theCaptureDevice.Close();

    std::printf("%d device checks in %.1f s; poll requests: %ld done, %ld refused\n", checks,
                seconds, done.load(), refused.load());
    EXPECT_EQ(probeFailures, 0);
    EXPECT_EQ(other.load(), 0);
    EXPECT_GT(done.load(), 0);
    // Every poll that was done reached the driver, and every probe too.
    const std::vector<std::string> lines = SimCamLogLines();
    EXPECT_EQ(CountLinesStartingWith(lines, "set 14 0x4 0x0 0x0 0x0"),
              static_cast<size_t>(done.load()));
    EXPECT_EQ(CountLinesStartingWith(lines, "get 2 0x0 0x0 0x0 0x0"), static_cast<size_t>(checks));
    // No reference left on any object of the filter DLL, no handle left open.
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_OK);
    DWORD handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    EXPECT_LE(handlesAfter, handlesBefore + 16) << "handles before " << handlesBefore;
}

} // namespace

namespace {

// What one device check and one request cost alone, for comparison with the run above.
TEST_F(SimulatedCameraTest, CostOfADeviceCheckAndOfARequest) {
    OpenCamera();
    const std::string displayName = theCaptureDevice.m_strDisplayName;
    constexpr int CHECKS = 300;
    constexpr int REQUESTS = 1000;
    auto start = std::chrono::steady_clock::now();
    int failures = 0;
    for (int check = 0; check < CHECKS; ++check) {
        theCaptureDevice.Close();
        theCaptureDevice.m_strDisplayName = displayName;
        failures += FAILED(theCaptureDevice.Open(displayName));
    }
    const double openSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int request = 0; request < REQUESTS; ++request) {
        CameraRequest poll = MakeCameraRequest(CAMERA_BUTTON_POLL_CODE);
        failures += theCaptureDevice.SetProperty(CAMPROP_BUTTON_POLL, poll) != 0;
    }
    const double requestSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("Close and Open: %.2f ms; one request: %.3f ms\n", openSeconds * 1000 / CHECKS,
                requestSeconds * 1000 / REQUESTS);
    EXPECT_EQ(failures, 0);
}

} // namespace
