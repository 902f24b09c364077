// theCaptureDevice on Wine's DirectShow against the simulated camera.
#include "support/ChildProcess.h"
#include "support/WindowCapture.h"
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "tools/simcam/SimCamClasses.h"
#include "tray/controller/StatusRegister.h"
#include "tray/device/CameraContract.h"
#include "tray/device/DeviceRequests.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Runs the shared theCaptureDevice through listing, choosing, opening, requests, stills,
// unplugging and release, and checks the results from the camera's side. SimCam commands change
// the simulated hardware, and the request log, the status value and the snapshot file show what
// reached it. Opening through the device check leaves a sensor-pixels request in the log, so tests
// that compare the whole log clear it after OpenCamera. The tests share one device object, so what
// Close resets matters to them as much as what Open sets up.
const std::string CAMERA_NAME = "PC Camera (simulated)";
const std::string PLAIN_NAME = "Video Device (simulated)";

// Derives the expected name from the class id, so the comparison does not lean on
// EnumerateDevices, which is being tested.
std::string CameraDisplayName() {
    return VideoInputDisplayName(CLSID_SimulatedCamera);
}
std::string PlainDisplayName() {
    return VideoInputDisplayName(CLSID_SimulatedPlainDevice);
}

TEST_F(SimulatedCameraTest, EnumeratesNoDevice) {
    // The camera is registered when a test starts, so it has to be removed to get an empty system.
    ASSERT_EQ(SimCam({"unregister"}), 0);
    std::vector<std::string> displayNames;
    std::vector<std::string> friendlyNames;
    // S_FALSE is a success code: SUCCEEDED would accept it, so a caller must compare with S_OK or
    // look at the lists to learn that nothing was found.
    EXPECT_EQ(theCaptureDevice.EnumerateDevices(displayNames, friendlyNames), S_FALSE);
    EXPECT_TRUE(displayNames.empty());
    EXPECT_TRUE(friendlyNames.empty());
    EXPECT_FALSE(RunDeviceCheck());
    EXPECT_FALSE(theCaptureDevice.HasFilter());
    EXPECT_TRUE(theCaptureDevice.m_strFriendlyName.empty());
    EXPECT_TRUE(theCaptureDevice.m_strDisplayName.empty());
}

TEST_F(SimulatedCameraTest, EnumeratesTheCameraAppendingToTheLists) {
    // The entries already there stay in front, so a caller that reuses its lists without clearing
    // them still sees the devices of the earlier call.
    std::vector<std::string> displayNames = {"kept"};
    std::vector<std::string> friendlyNames = {"kept"};
    EXPECT_EQ(theCaptureDevice.EnumerateDevices(displayNames, friendlyNames), S_OK);
    ASSERT_EQ(displayNames.size(), 2u);
    ASSERT_EQ(friendlyNames.size(), 2u);
    EXPECT_EQ(displayNames[1], CameraDisplayName());
    EXPECT_EQ(friendlyNames[1], CAMERA_NAME);
}

TEST_F(SimulatedCameraTest, EnumeratesTwoDevicesInParallelLists) {
    // This adds a second device beside the camera instead of replacing it.
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    std::vector<std::string> displayNames;
    std::vector<std::string> friendlyNames;
    EXPECT_EQ(theCaptureDevice.EnumerateDevices(displayNames, friendlyNames), S_OK);
    ASSERT_EQ(displayNames.size(), 2u);
    ASSERT_EQ(friendlyNames.size(), 2u);
    // Entry i of both lists describes the same device; code that pairs them by index relies on
    // this.
    EXPECT_EQ(displayNames[0], PlainDisplayName());
    EXPECT_EQ(friendlyNames[0], PLAIN_NAME);
    EXPECT_EQ(displayNames[1], CameraDisplayName());
    EXPECT_EQ(friendlyNames[1], CAMERA_NAME);
}

TEST_F(SimulatedCameraTest, DeviceCheckChoosesTheCamera) {
    OpenCamera();
    EXPECT_EQ(theCaptureDevice.m_strDisplayName, CameraDisplayName());
    EXPECT_TRUE(theCaptureDevice.HasFilter());
    const std::vector<std::string> lines = SimCamLogLines();
    // The device check itself sends one request, the read of property 2 (sensor pixels) with all
    // words zero.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "get 2 0x0 0x0 0x0 0x0");
}

TEST_F(SimulatedCameraTest, DeviceCheckPassesOverADeviceWithoutTheCameraInterface) {
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0); // listed first
    OpenCamera();
    EXPECT_EQ(theCaptureDevice.m_strDisplayName, CameraDisplayName());
    // Two devices were listed but only one request was logged, because the plain device has no
    // camera interface through which a request could arrive.
    EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "get 2 "), 1u);
}

TEST_F(SimulatedCameraTest, DeviceCheckWithOnlyAPlainDeviceOpensNothing) {
    ASSERT_EQ(SimCam({"unregister"}), 0);
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    EXPECT_FALSE(RunDeviceCheck());
    EXPECT_FALSE(theCaptureDevice.HasFilter());
    EXPECT_TRUE(theCaptureDevice.m_strFriendlyName.empty());
    EXPECT_TRUE(theCaptureDevice.m_strDisplayName.empty());
}

TEST_F(SimulatedCameraTest, DeviceCheckKeepsTheOpenDeviceWhileItIsListed) {
    OpenCamera();
    // The log is not cleared after OpenCamera, so the single line counted below is the one from
    // opening. Closing and opening again would make it two.
    EXPECT_TRUE(RunDeviceCheck());
    EXPECT_TRUE(theCaptureDevice.HasFilter());
    EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "get 2 "), 1u); // nothing reopened
}

TEST_F(SimulatedCameraTest, PayloadsReachTheDriverAsSent) {
    OpenCamera();
    // Drops the request made while opening, so that the exact comparison below sees only what this
    // test sends.
    ClearRequestLog();
    CameraRequest status = MakeCameraRequest(5, 0x13);
    EXPECT_EQ(theCaptureDevice.SetProperty(CAMPROP_STATUS_CHANGED, status), 0);
    // SetEffect gives no result to check. Its traces are the "set 3 0x5" line and "effect 5" in
    // the status output.
    theCaptureDevice.SetEffect(5);
    CameraRequest resolution = MakeCameraRequest(9);
    EXPECT_EQ(theCaptureDevice.SetProperty(CAMPROP_STILL_RESOLUTION, resolution), 0);
    CameraRequest poll = MakeCameraRequest(CAMERA_BUTTON_POLL_CODE);
    EXPECT_EQ(theCaptureDevice.SetProperty(CAMPROP_BUTTON_POLL, poll), 0);
    // A request made without arguments goes out with all words zero, and the answer comes back in
    // word 0 of the same object.
    CameraRequest capability;
    EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_CAPABILITY, capability), 0);
    EXPECT_EQ(capability.dwWords[0], 1u);
    CameraRequest pixels;
    EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, pixels), 0);
    // 640 x 480 = 307200.
    EXPECT_EQ(pixels.dwWords[0], 307200u);
    // A line holds the direction, the property number and the four request words in hex.
    // MakeCameraRequest(5, 0x13) therefore appears as 0x5 0x13 0x0 0x0.
    const std::vector<std::string> expected = {"set 18 0x5 0x13 0x0 0x0", "set 3 0x5 0x0 0x0 0x0",
                                               "set 12 0x9 0x0 0x0 0x0",  "set 14 0x4 0x0 0x0 0x0",
                                               "get 1 0x0 0x0 0x0 0x0",   "get 2 0x0 0x0 0x0 0x0"};
    EXPECT_EQ(SimCamLogLines(), expected); // every one announced 16 bytes
    std::string out;
    // The log proves what arrived; the status output proves that the simulator also acted on it.
    ASSERT_EQ(SimCam({"status"}, &out), 0);
    EXPECT_NE(out.find("effect 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("still index 9\n"), std::string::npos) << out;
    EXPECT_NE(out.find("CameraStatus 0x13\n"), std::string::npos) << out;
}

TEST_F(SimulatedCameraTest, AnswersFollowTheSettings) {
    ASSERT_EQ(SimCam({"set", "sensor", "1280x1024"}), 0);
    ASSERT_EQ(SimCam({"set", "capability", "3"}), 0);
    OpenCamera();
    CameraRequest pixels;
    EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, pixels), 0);
    // 1280 x 1024 = 1310720.
    EXPECT_EQ(pixels.dwWords[0], 1310720u);
    CameraRequest capability;
    EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_CAPABILITY, capability), 0);
    EXPECT_EQ(capability.dwWords[0], 3u);
    // Word 0 carries the answer, so the loop starts at 1 and expects the other words to be zero
    // still.
    for (uint32_t i = 1; i < CAMERA_REQUEST_WORDS; ++i)
        EXPECT_EQ(capability.dwWords[i], 0u) << "the driver wrote word " << i;
}

TEST_F(SimulatedCameraTest, AfterCloseEveryRequestIsRefused) {
    OpenCamera();
    EXPECT_EQ(theCaptureDevice.Close(), 0);
    // Close clears the names together with the filter. Code that wants to open the same device
    // again must copy the display name before closing.
    EXPECT_TRUE(theCaptureDevice.m_strFriendlyName.empty());
    EXPECT_TRUE(theCaptureDevice.m_strDisplayName.empty());
    ClearRequestLog();
    CameraRequest request = MakeCameraRequest(4);
    EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, request), -1);
    EXPECT_EQ(theCaptureDevice.SetProperty(CAMPROP_BUTTON_POLL, request), -1);
    EXPECT_EQ(theCaptureDevice.TriggerStill(), -1);
    // Neither of these two calls returns anything, so the empty log below is the evidence that no
    // request got through.
    theCaptureDevice.SetEffect(3);
    theCaptureDevice.ShowPropertyPages(); // returns at once: nothing is bound
    EXPECT_TRUE(SimCamLogLines().empty());
    EXPECT_FALSE(Exists(SnapshotPath()));
    EXPECT_EQ(theCaptureDevice.Close(), 0); // closing twice is harmless
}

TEST_F(SimulatedCameraTest, OpenWithANameNoDeviceHasFails) {
    // Near misses of the real name: other letter case, 600 characters too many, the last character
    // missing, and no name at all. Only the exact, whole name may open a device.
    std::string lower = CameraDisplayName();
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const std::string longer = CameraDisplayName() + std::string(600, '0');
    const std::string shorter = CameraDisplayName().substr(0, CameraDisplayName().size() - 1);
    for (const std::string& name : {lower, longer, shorter, std::string()}) {
        EXPECT_TRUE(FAILED(theCaptureDevice.Open(name))) << name;
        EXPECT_FALSE(theCaptureDevice.HasFilter()) << name;
        CameraRequest request;
        EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, request), -1);
        // Each name starts from a closed device, and the successful open after the loop shows that
        // the failed ones left nothing in its way.
        theCaptureDevice.Close();
    }
    EXPECT_EQ(theCaptureDevice.Open(CameraDisplayName()), S_OK);
    EXPECT_TRUE(theCaptureDevice.HasFilter());
}

TEST_F(SimulatedCameraTest, AFilterWithoutTheCameraInterfaceAnswersNothing) {
    ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    // Opened directly by name, since the device check would pass over this device.
    ASSERT_EQ(theCaptureDevice.Open(PlainDisplayName()), S_OK);
    EXPECT_TRUE(theCaptureDevice.HasFilter());
    ClearRequestLog();
    CameraRequest request = MakeCameraRequest(5, 1);
    // HasFilter being true does not mean that requests work: without the camera interface they are
    // answered -1, just as on a closed device.
    EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, request), -1);
    EXPECT_EQ(theCaptureDevice.SetProperty(CAMPROP_STATUS_CHANGED, request), -1);
    theCaptureDevice.SetEffect(7);
    // Video control but no still pin: nothing is asked for, and the answer is 0.
    EXPECT_EQ(theCaptureDevice.TriggerStill(), 0);
    // It names no page: no frame may open (it could not be closed).
    theCaptureDevice.ShowPropertyPages();
    EXPECT_TRUE(SimCamLogLines().empty());
    EXPECT_FALSE(Exists(SnapshotPath()));
}

// Reads the header of the snapshot file and stores the whole file's size in fileSize. A file
// shorter than a header gives an empty SnapHeader instead of a read past the end of the bytes, so
// the field checks in the caller fail plainly.
SnapHeader ReadSnapshotHeader(size_t& fileSize) {
    const std::string bytes = ReadWholeFile(SnapshotPath());
    fileSize = bytes.size();
    if (bytes.size() < SNAP_HEADER_SIZE)
        return SnapHeader{};
    return ParseSnapHeader(reinterpret_cast<const uint8_t*>(bytes.data()));
}

TEST_F(SimulatedCameraTest, TheStillRoad) {
    OpenCamera();
    // Sets the snapshot bit by hand, so that the clearing below has something to remove and can be
    // seen to leave the present bit alone.
    WriteStatusDword("CameraStatus", STATUS_PRESENT | STATUS_SNAPSHOT_READY);
    ClearRequestLog();
    CameraRequest resolution = MakeCameraRequest(4);
    EXPECT_EQ(theCaptureDevice.SetProperty(CAMPROP_STILL_RESOLUTION, resolution), 0);
    // The bit has to be cleared before the trigger. Otherwise its being set afterwards would say
    // nothing about the new still.
    ClearCameraStatus(STATUS_SNAPSHOT_READY);
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT);
    EXPECT_FALSE(Exists(SnapshotPath()));
    EXPECT_EQ(theCaptureDevice.TriggerStill(), 0);
    // The bit and the file are expected as soon as TriggerStill returns; the test does not wait
    // for them.
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT | STATUS_SNAPSHOT_READY);
    size_t size = 0;
    SnapHeader header = ReadSnapshotHeader(size);
    EXPECT_EQ(header.wFormat, SNAP_FORMAT_I420);
    EXPECT_EQ(header.wStoredWidth, 640);
    EXPECT_EQ(header.wStoredHeight, 480);
    EXPECT_EQ(header.wWidth, 640);
    EXPECT_EQ(header.wHeight, 480);
    // I420 takes one and a half bytes per pixel: 640 x 480 x 3 / 2 = 460800.
    EXPECT_EQ(header.dwDataSize, 640u * 480 * 3 / 2);
    EXPECT_EQ(size, SNAP_HEADER_SIZE + header.dwDataSize);
    // The second line carries status 0x1, present without the snapshot bit, which is the value
    // left by the clearing. The still itself adds no line.
    const std::vector<std::string> expected = {"set 12 0x4 0x0 0x0 0x0", "set 18 0x5 0x1 0x0 0x0"};
    EXPECT_EQ(SimCamLogLines(), expected);

    // Another layout and sensor: stored at the sensor's size, produced at index 9's.
    ASSERT_EQ(SimCam({"set", "layout", "bgr24"}), 0);
    ASSERT_EQ(SimCam({"set", "sensor", "320x240"}), 0);
    resolution = MakeCameraRequest(9);
    theCaptureDevice.SetProperty(CAMPROP_STILL_RESOLUTION, resolution);
    ClearCameraStatus(STATUS_SNAPSHOT_READY);
    EXPECT_EQ(theCaptureDevice.TriggerStill(), 0);
    header = ReadSnapshotHeader(size);
    EXPECT_EQ(header.wFormat, SNAP_FORMAT_BGR24);
    EXPECT_EQ(header.wStoredWidth, 320);
    EXPECT_EQ(header.wStoredHeight, 240);
    EXPECT_EQ(header.wWidth, 1280);
    EXPECT_EQ(header.wHeight, 960);
    // The data size follows the stored size, not the produced one: 320 x 240 x 3 = 230400 bytes,
    // although the picture is to be 1280 x 960.
    EXPECT_EQ(header.dwDataSize, 320u * 240 * 3);
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT | STATUS_SNAPSHOT_READY);
}

TEST_F(SimulatedCameraTest, AButtonPressIsReportedByTheNextPoll) {
    OpenCamera();
    CameraRequest poll = MakeCameraRequest(CAMERA_BUTTON_POLL_CODE);
    // A poll before any press gives the baseline: it must not set the button bit.
    theCaptureDevice.SetProperty(CAMPROP_BUTTON_POLL, poll);
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT);
    ASSERT_EQ(SimCam({"press"}), 0);
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT); // not before the poll
    theCaptureDevice.SetProperty(CAMPROP_BUTTON_POLL, poll);
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT | STATUS_BUTTON);
    // The poll only sets the bit; taking it away is up to the reader. Were it left set, the next
    // poll could not show whether the press was reported twice.
    ClearCameraStatus(STATUS_BUTTON);
    theCaptureDevice.SetProperty(CAMPROP_BUTTON_POLL, poll);
    EXPECT_EQ(ReadCameraStatus(), STATUS_PRESENT); // one press, one report
}

// A hidden top-level window that counts the device-change notifications it gets.
class CDeviceChangeListener {
public:
    CDeviceChangeListener() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TrayTestDeviceChangeListener";
        RegisterClassA(&windowClass);
        // The null parent makes this a top-level window. Broadcast messages such as
        // WM_DEVICECHANGE do not reach message-only windows.
        m_hWnd =
            CreateWindowExA(0, windowClass.lpszClassName, "device change listener", WS_OVERLAPPED,
                            0, 0, 10, 10, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~CDeviceChangeListener() {
        if (m_hWnd)
            DestroyWindow(m_hWnd);
    }
    // To be checked before relying on Count: without a window the count never moves, which would
    // look like a missing notification.
    bool IsValid() const { return m_hWnd != nullptr; }
    static int Count() { return s_nCount; }

private:
    // A window procedure has no object to work on, so it is static and counts in a static member.
    // Everything but the device change goes to the default handling, which window creation also
    // needs.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_DEVICECHANGE) {
            ++s_nCount;
            return TRUE;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    HWND m_hWnd = nullptr;
    // Shared by all listeners and not reset, so a test notes the count first and compares with it
    // afterwards.
    static int s_nCount;
};
int CDeviceChangeListener::s_nCount = 0;

TEST_F(SimulatedCameraTest, UnplugAndPlug) {
    OpenCamera();
    CDeviceChangeListener listener;
    ASSERT_TRUE(listener.IsValid());
    const int before = CDeviceChangeListener::Count();
    ClearRequestLog();

    ASSERT_EQ(SimCam({"unplug"}), 0);
    // At least one notification is required; how many the system delivers for one change is left
    // open.
    EXPECT_GT(CDeviceChangeListener::Count(), before);
    EXPECT_EQ(ReadCameraStatus() & STATUS_PRESENT, 0u);
    std::vector<std::string> displayNames;
    std::vector<std::string> friendlyNames;
    theCaptureDevice.EnumerateDevices(displayNames, friendlyNames);
    EXPECT_TRUE(displayNames.empty());
    // The filter still in hand has its interface, but nothing reaches the camera.
    CameraRequest request;
    // The result 0 only says that the filter took the call. Whether a camera answered shows in
    // word 0, which stays 0 here instead of holding the pixel count.
    EXPECT_EQ(theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, request), 0);
    EXPECT_EQ(request.dwWords[0], 0u);
    EXPECT_TRUE(SimCamLogLines().empty());
    // Holding a filter is not enough for the check, because the device is no longer listed.
    EXPECT_FALSE(RunDeviceCheck());

    const int unplugged = CDeviceChangeListener::Count();
    ASSERT_EQ(SimCam({"plug"}), 0);
    EXPECT_GT(CDeviceChangeListener::Count(), unplugged);
    EXPECT_EQ(ReadCameraStatus() & STATUS_PRESENT, STATUS_PRESENT);
    // Opening must work again after replugging, although the device object went through the
    // unplugged state.
    OpenCamera();
}

TEST_F(SimulatedCameraTest, PropertyPagesShowTheSettings) {
    // A size other than the usual 640x480, so that finding it on the page proves that the page
    // shows the current setting.
    ASSERT_EQ(SimCam({"set", "sensor", "800x600"}), 0);
    OpenCamera();
    std::string pageText;
    std::string frameCaption;
    // ShowPropertyPages is modal: it returns when the frame is closed.
    EXPECT_TRUE(ReadCameraPageWhileShown([] { theCaptureDevice.ShowPropertyPages(); }, pageText,
                                         &frameCaption));
    EXPECT_NE(pageText.find("sensor 800x600"), std::string::npos) << pageText;
    EXPECT_NE(pageText.find("CameraStatus 0x1"), std::string::npos) << pageText;
    // The frame's title names the camera, whatever words the system puts around the name.
    EXPECT_NE(frameCaption.find("PC Camera (simulated)"), std::string::npos) << frameCaption;
}

TEST_F(SimulatedCameraTest, EveryReferenceIsReleasedByClose) {
    OpenCamera();
    CameraRequest request;
    // A request and a still come first, so that references taken on those paths are covered as
    // well as those from opening.
    theCaptureDevice.GetProperty(CAMPROP_CAPABILITY, request);
    theCaptureDevice.TriggerStill();
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_FALSE); // the open device holds the filter
    theCaptureDevice.Close();
    // As with COM's DllCanUnloadNow, S_OK means that no object of the filter DLL is alive any
    // more, so a single forgotten reference fails here.
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_OK);
}

} // namespace

namespace {

BOOL CALLBACK NoticePageChild(HWND child, LPARAM found) {
    char name[128] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::strcmp(name, SIMCAM_PAGE_WINDOW_CLASS) != 0)
        return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
}

// The windows of this process that hold the simulated camera's page: its property frames.
std::vector<HWND> CameraPageFrames() {
    std::vector<HWND> frames;
    for (HWND window : TopLevelWindows(GetCurrentProcessId())) {
        bool holdsPage = false;
        if (IsWindowVisible(window))
            EnumChildWindows(window, NoticePageChild, reinterpret_cast<LPARAM>(&holdsPage));
        if (holdsPage)
            frames.push_back(window);
    }
    return frames;
}

// Every visible dialog-class window of this process: a property frame, with or without pages.
std::vector<HWND> VisibleDialogs() {
    std::vector<HWND> dialogs;
    for (HWND window : TopLevelWindows(GetCurrentProcessId())) {
        char name[32] = {};
        GetClassNameA(window, name, sizeof name);
        if (IsWindowVisible(window) && std::strcmp(name, "#32770") == 0)
            dialogs.push_back(window);
    }
    return dialogs;
}

// Runs the modal call while a watcher closes every frame that opens: after `closeAfterMs`, or
// at once when `closeAfterMs` is 0. Gives the most frames seen open at one time, and whether
// the call came back within `returnMs`.
struct FrameWatch {
    size_t mostFrames = 0;
    bool returnedInTime = false;
};

FrameWatch WatchFrames(const std::function<void()>& showModal, DWORD closeAfterMs, DWORD returnMs) {
    FrameWatch watch;
    std::atomic<bool> returned{false};
    std::thread watcher([&] {
        const DWORD start = GetTickCount();
        while (!returned) {
            const std::vector<HWND> frames = VisibleDialogs();
            watch.mostFrames = std::max(watch.mostFrames, frames.size());
            if (GetTickCount() - start >= closeAfterMs)
                for (HWND frame : frames) {
                    PostMessageA(frame, WM_COMMAND, IDCANCEL, 0);
                    PostMessageA(frame, WM_CLOSE, 0, 0);
                }
            Sleep(50);
        }
    });
    const DWORD start = GetTickCount();
    showModal();
    watch.returnedInTime = GetTickCount() - start < returnMs;
    returned = true;
    watcher.join();
    return watch;
}

} // namespace

// A request that never comes back from the driver keeps no lock: the other thread closes,
// opens and asks meanwhile as if nothing were pending.
TEST_F(SimulatedCameraTest, ARequestInsideTheDriverHoldsUpNothingElse) {
    OpenCamera();
    ASSERT_EQ(SimCam({"fault", "hang", "set", "14"}), 0);
    ClearRequestLog();
    std::atomic<bool> pollReturned{false};
    std::thread poll([&] {
        CameraRequest request = MakeCameraRequest(CAMERA_BUTTON_POLL_CODE);
        theCaptureDevice.SetProperty(CAMPROP_BUTTON_POLL, request);
        pollReturned = true;
    });
    EXPECT_TRUE(
        WaitUntil(5000, [] { return CountLinesStartingWith(SimCamLogLines(), "set 14 ") == 1; }));
    // On a thread of its own, so that a wait for the first would not hold the test up.
    std::atomic<bool> done{false};
    uint32_t pixels = 0;
    std::thread other([&] {
        ComApartment com;
        theCaptureDevice.Close();
        if (theCaptureDevice.Open(CameraDisplayName()) == S_OK) {
            CameraRequest request;
            if (theCaptureDevice.GetProperty(CAMPROP_SENSOR_PIXELS, request) == 0)
                pixels = request.dwWords[0];
        }
        done = true;
    });
    EXPECT_TRUE(WaitUntil(3000, [&] { return done.load(); }));
    EXPECT_FALSE(pollReturned.load());
    EXPECT_EQ(SimCam({"fault", "clear"}), 0);
    other.join();
    poll.join();
    EXPECT_EQ(pixels, 640u * 480u);
    EXPECT_TRUE(pollReturned.load());
}

// The user-interface thread's requests go through the request thread: a status store that
// hangs gives the caller back after the bounded wait and is sent once the driver answers;
// meanwhile nothing more waits, questions get no answer, and the end of the program is not
// held up.
TEST_F(SimulatedCameraTest, AStatusStoreThatHangsGivesTheCallerBack) {
    OpenCamera();
    ASSERT_EQ(SimCam({"fault", "hang", "set", "18"}), 0);
    ClearRequestLog();
    DWORD started = GetTickCount();
    SetCameraStatus(STATUS_SELF_TIMER);
    EXPECT_LT(GetTickCount() - started, DEVICE_REQUEST_WAIT_MS + 1000);
    EXPECT_EQ(CountLinesStartingWith(SimCamLogLines(), "set 18 0x5 0x11 "), 1u);
    uint32_t status = 0;
    EXPECT_TRUE(ReadStatusDword("CameraStatus", status));
    EXPECT_EQ(status, STATUS_PRESENT);
    started = GetTickCount();
    CameraRequest question;
    EXPECT_EQ(theDeviceRequests.GetProperty(CAMPROP_SENSOR_PIXELS, question), -1);
    ClearCameraStatus(STATUS_BUTTON);
    EXPECT_FALSE(theDeviceRequests.Finish(2000));
    // Less than two bounded waits for the three: behind an overdue request nothing waits its
    // turn (a loaded machine has been seen to take about one wait's time for them).
    EXPECT_LT(GetTickCount() - started, 2 * DEVICE_REQUEST_WAIT_MS);
    EXPECT_TRUE(theDeviceRequests.Overdue());

    EXPECT_EQ(SimCam({"fault", "clear"}), 0);
    EXPECT_TRUE(WaitUntil(3000, [] { return !theDeviceRequests.Overdue(); }));
    EXPECT_TRUE(theDeviceRequests.Finish(3000));
    // Both stores went out in order, each worked out from the registry as it was then.
    EXPECT_TRUE(ReadStatusDword("CameraStatus", status));
    EXPECT_EQ(status, STATUS_PRESENT | STATUS_SELF_TIMER);
    EXPECT_EQ(theDeviceRequests.GetProperty(CAMPROP_SENSOR_PIXELS, question), 0);
    EXPECT_EQ(question.dwWords[0], 640u * 480u);
}

// Pages that cannot be created are left out of the frame; with none left no frame opens (an
// empty one would never close) and the call comes back at once.
TEST_F(SimulatedCameraTest, OnlyPagesThatCanBeCreatedAreShown) {
    OpenCamera();
    ASSERT_EQ(SimCam({"fault", "pages", "missing"}), 0);
    const FrameWatch missing =
        WatchFrames([] { theCaptureDevice.ShowPropertyPages(); }, 3000, 2000);
    EXPECT_TRUE(missing.returnedInTime);
    EXPECT_EQ(missing.mostFrames, 0u);

    ASSERT_EQ(SimCam({"fault", "pages", "mixed"}), 0);
    std::string pageText;
    EXPECT_TRUE(ReadCameraPageWhileShown([] { theCaptureDevice.ShowPropertyPages(); }, pageText));
    EXPECT_NE(pageText.find("sensor 640x480"), std::string::npos) << pageText;
}

HWND s_frame;
HWND s_foreground;
size_t s_framesAfter;
bool s_secondReturned;

// The second command, given while the frame's own loop runs.
void CALLBACK AskAgainOnceTheFrameIsOpen(HWND, UINT, UINT_PTR id, DWORD) {
    const std::vector<HWND> frames = CameraPageFrames();
    if (frames.empty())
        return;
    KillTimer(nullptr, id);
    s_frame = frames.front();
    // Something else in front, as when the user went on working.
    HWND other = CreateWindowExA(0, "STATIC", "elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300,
                                 300, 200, 100, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    theCaptureDevice.ShowPropertyPages();
    s_secondReturned = true;
    s_framesAfter = CameraPageFrames().size();
    s_foreground = GetForegroundWindow();
    DestroyWindow(other);
    PostMessageA(s_frame, WM_COMMAND, IDCANCEL, 0);
}

// Asked again while its frame is open (from the tray menu, which still works meanwhile), the
// device brings that frame forward instead of opening a second one.
TEST_F(SimulatedCameraTest, ASecondShowWhileTheFrameIsOpenBringsItForward) {
    OpenCamera();
    s_frame = nullptr;
    s_foreground = nullptr;
    s_framesAfter = 0;
    s_secondReturned = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, AskAgainOnceTheFrameIsOpen);
    ASSERT_NE(timer, 0u);
    const FrameWatch watch =
        WatchFrames([] { theCaptureDevice.ShowPropertyPages(); }, 10000, 20000);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(watch.returnedInTime);
    ASSERT_NE(s_frame, nullptr);
    EXPECT_TRUE(s_secondReturned);
    EXPECT_EQ(watch.mostFrames, 1u);
    EXPECT_EQ(s_framesAfter, 1u);
    EXPECT_EQ(s_foreground, s_frame);
    // Once closed, the command opens a frame again.
    std::string pageText;
    EXPECT_TRUE(ReadCameraPageWhileShown([] { theCaptureDevice.ShowPropertyPages(); }, pageText));
}
