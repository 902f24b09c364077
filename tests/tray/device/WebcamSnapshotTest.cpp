// A webcam snapshot on its own thread, against the simulated plain device streaming as a
// webcam: each format it lists gives a snap.dat that the viewer's own reader and decoder show
// as the camera's picture, and every way the snapshot can end without one says so.
#include "tray/SimulatedCameraFixture.h"

// After the framework's windows: the DirectShow headers bring macros that clash with them.
#include "support/CaptureGraph.h"

#include "tools/simcam/FrameMaker.h"
#include "tray/device/FrameGrab.h"
#include "tray/device/WebcamSnapshot.h"
#include "viewer/snapshot/SnapshotDecoder.h"
#include "viewer/snapshot/SnapshotFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT SNAPSHOT_DONE = WM_APP + 7;

CComRef<IBaseFilter> BindPlainDevice() {
    return BindListedDevice(L"Video Device (simulated)");
}

class WebcamSnapshotTest : public SimulatedCameraTest {
protected:
    void SetUp() override {
        SimulatedCameraTest::SetUp();
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
        m_window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
        m_path = WindowsTempPath("webcam_snap.dat");
        DeleteFileA(m_path.c_str());
    }
    void TearDown() override {
        DestroyWindow(m_window);
        DeleteFileA(m_path.c_str());
        SimCam({"fault", "clear"});
        SimulatedCameraTest::TearDown();
    }

    // The result the snapshot's message brings, or -1 when none comes within the time.
    int WaitForResult(DWORD timeoutMs) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < timeoutMs) {
            MSG message;
            while (PeekMessageA(&message, m_window, 0, 0, PM_REMOVE))
                if (message.message == SNAPSHOT_DONE)
                    return static_cast<int>(message.wParam);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
        return -1;
    }

    HWND m_window = nullptr;
    std::string m_path;
};

// The picture's luma at a point, from the decoded pixels.
int LumaAt(const std::vector<uint32_t>& picture, int width, int x, int y) {
    return PixelLuma(picture[static_cast<size_t>(y) * width + x]);
}

TEST_F(WebcamSnapshotTest, EachSizeGivesASnapshotTheViewerShowsAsTheCamerasPicture) {
    ASSERT_EQ(SimCam({"set", "formats", "yuy2:640x480,rgb24:322x240,i420:352x288,mjpg:1280x720"}),
              0);
    struct Case {
        uint32_t width, height;
        uint16_t layout;
    };
    const Case cases[] = {{640, 480, SNAP_FORMAT_YUY2},
                          {322, 240, SNAP_FORMAT_BGR24},
                          {352, 288, SNAP_FORMAT_I420},
                          {1280, 720, SNAP_FORMAT_BGR24}};
    CComRef<IBaseFilter> camera = BindPlainDevice();
    ASSERT_TRUE(camera.IsValid());
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.width) + "x" + std::to_string(test.height));
        CWebcamSnapshot snapshot;
        ASSERT_TRUE(
            snapshot.Start(camera, test.width, test.height, m_path, m_window, SNAPSHOT_DONE));
        // One at a time: a second command while the first is taken starts nothing.
        EXPECT_FALSE(
            snapshot.Start(camera, test.width, test.height, m_path, m_window, SNAPSHOT_DONE));
        ASSERT_EQ(WaitForResult(10000), static_cast<int>(WebcamSnapshotResult::Written));
        SnapFile file;
        ASSERT_EQ(ReadSnapFile(m_path.c_str(), file), SnapReadResult::Ok);
        EXPECT_EQ(file.header.wFormat, test.layout);
        EXPECT_EQ(file.header.wWidth, test.width);
        EXPECT_EQ(file.header.wHeight, test.height);
        EXPECT_EQ(file.header.wStoredWidth, test.width);
        EXPECT_EQ(file.header.wStoredHeight, test.height);
        std::vector<uint32_t> picture(static_cast<size_t>(test.width) * test.height);
        DecodeSnapshot(file.header, file.payload.get(), picture.data());
        // The frame counter reads back from the picture as the viewer would show it, the
        // right way up: the camera's frame, not a blank or turned one.
        uint32_t counter = 0;
        EXPECT_TRUE(ReadFrameCounter(
            static_cast<uint16_t>(test.width),
            [&](int x, int y) { return LumaAt(picture, static_cast<int>(test.width), x, y); },
            counter));
        EXPECT_FALSE(snapshot.IsBusy());
    }
}

TEST_F(WebcamSnapshotTest, EveryEndWithoutAPictureIsToldAndWritesNothing) {
    CComRef<IBaseFilter> camera = BindPlainDevice();
    ASSERT_TRUE(camera.IsValid());
    struct Case {
        const char* name;
        std::vector<std::string> fault;
        uint32_t width, height;
        std::string path;
        WebcamSnapshotResult expected;
    };
    const Case cases[] = {
        {"a size the camera does not list", {}, 100, 100, m_path, WebcamSnapshotResult::NoFormat},
        {"no frames", {"fault", "frames", "none"}, 640, 480, m_path, WebcamSnapshotResult::NoFrame},
        {"unplugged",
         {"fault", "frames", "unplug", "1"},
         640,
         480,
         m_path,
         WebcamSnapshotResult::DeviceLost},
        {"a folder that is not there",
         {},
         640,
         480,
         WindowsTempPath("no such folder\\snap.dat"),
         WebcamSnapshotResult::NotWritten},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_EQ(SimCam({"fault", "clear"}), 0);
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
        ASSERT_EQ(SimCam({"set", "formats", "yuy2:640x480"}), 0);
        if (!test.fault.empty()) {
            ASSERT_EQ(SimCam(test.fault), 0);
        }
        camera = BindPlainDevice();
        ASSERT_TRUE(camera.IsValid());
        CWebcamSnapshot snapshot;
        snapshot.m_limits.settleFrames = 3;
        snapshot.m_limits.timeoutMs = 1500;
        ASSERT_TRUE(
            snapshot.Start(camera, test.width, test.height, test.path, m_window, SNAPSHOT_DONE));
        EXPECT_EQ(WaitForResult(8000), static_cast<int>(test.expected));
        EXPECT_EQ(GetFileAttributesA(m_path.c_str()), INVALID_FILE_ATTRIBUTES);
    }
}

// A program that ends while a snapshot is taken: the snapshot ends at once, tells nobody, and
// writes nothing.
TEST_F(WebcamSnapshotTest, ACancelEndsTheSnapshotAtOnceWithoutAMessage) {
    ASSERT_EQ(SimCam({"fault", "frames", "none"}), 0);
    CComRef<IBaseFilter> camera = BindPlainDevice();
    ASSERT_TRUE(camera.IsValid());
    CWebcamSnapshot snapshot;
    snapshot.m_limits.timeoutMs = 20000;
    ASSERT_TRUE(snapshot.Start(camera, 640, 480, m_path, m_window, SNAPSHOT_DONE));
    Sleep(300);
    EXPECT_TRUE(snapshot.IsBusy());
    const DWORD start = GetTickCount();
    EXPECT_TRUE(snapshot.Cancel(3000));
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_FALSE(snapshot.IsBusy());
    EXPECT_EQ(WaitForResult(500), -1);
    EXPECT_EQ(GetFileAttributesA(m_path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The owner going while its snapshot is taken (the program ending): it does not wait, and the
// snapshot, left to end by itself, tells nobody and writes nothing.
TEST_F(WebcamSnapshotTest, AnOwnerThatGoesMeanwhileLeavesWithoutWaitingOrAMessage) {
    ASSERT_EQ(SimCam({"fault", "frames", "none"}), 0);
    CComRef<IBaseFilter> camera = BindPlainDevice();
    ASSERT_TRUE(camera.IsValid());
    auto snapshot = std::make_unique<CWebcamSnapshot>();
    snapshot->m_limits.timeoutMs = 20000;
    ASSERT_TRUE(snapshot->Start(camera, 640, 480, m_path, m_window, SNAPSHOT_DONE));
    Sleep(300);
    const DWORD start = GetTickCount();
    snapshot.reset();
    EXPECT_LT(GetTickCount() - start, 200u);
    EXPECT_EQ(WaitForResult(1500), -1);
    EXPECT_EQ(GetFileAttributesA(m_path.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
