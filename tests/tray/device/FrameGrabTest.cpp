// One frame from a webcam through the tray program's own capture graph and sink, against the
// simulated plain device streaming as a webcam: every format it lists, the camera's settling,
// and each way a grab ends without a frame.
#include "tray/SimulatedCameraFixture.h"

// After the framework's windows: the DirectShow headers bring macros that clash with them.
#include "support/CaptureGraph.h"

#include "tools/simcam/FrameMaker.h"
#include "tray/device/FrameGrab.h"

#include <gtest/gtest.h>

#include <process.h>

#include <string>
#include <vector>

namespace {

CComRef<IBaseFilter> BindPlainDevice() {
    return BindListedDevice(L"Video Device (simulated)");
}

// What a listed format is, as the simulated camera names it.
StreamFormat AsStreamFormat(const CMediaTypeCopy& type) {
    const BITMAPINFOHEADER* header = type.VideoHeader();
    StreamFormat format = {StreamKind::Yuy2, 0, 0};
    if (!header)
        return format;
    format.width = static_cast<uint16_t>(header->biWidth);
    format.height =
        static_cast<uint16_t>(header->biHeight < 0 ? -header->biHeight : header->biHeight);
    for (StreamKind kind :
         {StreamKind::Yuy2, StreamKind::Rgb24, StreamKind::I420, StreamKind::Mjpg})
        if (StreamCompression({kind, format.width, format.height}) == header->biCompression)
            format.kind = kind;
    return format;
}

// Whether the camera still works with its filter: a graph of its own takes it.
bool FilterIsFree(IBaseFilter* filter) {
    FILTER_INFO info = {};
    if (FAILED(filter->QueryFilterInfo(&info)))
        return false;
    CComRef<IFilterGraph> graph = CComRef<IFilterGraph>::Adopt(info.pGraph);
    return !graph.IsValid();
}

unsigned __stdcall CancelSoon(void* event) {
    Sleep(200);
    SetEvent(static_cast<HANDLE>(event));
    return 0;
}

class FrameGrabTest : public SimulatedCameraTest {
protected:
    void SetUp() override {
        SimulatedCameraTest::SetUp();
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    }
    void TearDown() override {
        SimCam({"fault", "clear"});
        SimulatedCameraTest::TearDown();
    }
};

TEST_F(FrameGrabTest, EveryListedFormatGivesOneFrameTakenAfterTheCameraSettles) {
    ASSERT_EQ(SimCam({"set", "formats", "yuy2:640x480,rgb24:322x240,i420:352x288,mjpg:1280x720"}),
              0);
    CComRef<IBaseFilter> camera = BindPlainDevice();
    ASSERT_TRUE(camera.IsValid());
    std::vector<CMediaTypeCopy> formats;
    ASSERT_TRUE(ListCaptureFormats(camera.Get(), formats));
    ASSERT_EQ(formats.size(), 4u);

    GrabLimits limits;
    limits.settleFrames = 4;
    limits.settleMs = 10000; // the frames decide here
    for (const CMediaTypeCopy& type : formats) {
        const StreamFormat expected = AsStreamFormat(type);
        SCOPED_TRACE(StreamKindName(expected.kind));
        GrabbedFrame frame;
        ASSERT_EQ(GrabFrame(camera.Get(), &type.Get(), limits, nullptr, frame), GrabResult::Ok);
        EXPECT_TRUE(FilterIsFree(camera.Get()));
        EXPECT_EQ(frame.type.Get().subtype, type.Get().subtype);
        const BITMAPINFOHEADER* header = frame.type.VideoHeader();
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->biWidth, expected.width);
        EXPECT_EQ(header->biCompression, type.VideoHeader()->biCompression);
        EXPECT_GE(frame.number, limits.settleFrames);
        if (expected.kind == StreamKind::Mjpg) {
            ASSERT_GE(frame.bytes.size(), 2u);
            EXPECT_EQ(frame.bytes[0], 0xFF);
            EXPECT_EQ(frame.bytes[1], 0xD8);
            continue;
        }
        EXPECT_EQ(frame.bytes.size(), StreamFrameBytes(expected));
        // The frame counter the camera drew says the same frame was kept.
        uint32_t counter = 0;
        EXPECT_TRUE(
            ReadFrameCounterFromFrame(expected, frame.bytes.data(), frame.bytes.size(), counter));
    }
}

TEST_F(FrameGrabTest, TheSettlingTimeTakesAFrameWhenTooFewCome) {
    CComRef<IBaseFilter> camera = BindPlainDevice();
    ASSERT_TRUE(camera.IsValid());
    GrabLimits limits;
    limits.settleFrames = 100000; // more than ever come within the time
    limits.settleMs = 300;
    limits.timeoutMs = 8000;
    GrabbedFrame frame;
    const DWORD start = GetTickCount();
    ASSERT_EQ(GrabFrame(camera.Get(), nullptr, limits, nullptr, frame), GrabResult::Ok);
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_GE(frame.number, 1u);
    EXPECT_FALSE(frame.bytes.empty());
}

// Every grab that gets no frame ends within its time (or at once), with the reason, and
// leaves the filter to the next one.
TEST_F(FrameGrabTest, EachEndWithoutAFrameSaysWhyAndLeavesTheCameraFree) {
    struct Case {
        const char* name;
        std::vector<std::string> fault;
        bool cancel;
        GrabResult expected;
    };
    const Case cases[] = {
        {"no frames", {"fault", "frames", "none"}, false, GrabResult::NoFrame},
        {"unplugged while streaming",
         {"fault", "frames", "unplug", "2"},
         false,
         GrabResult::DeviceLost},
        {"cancelled", {"fault", "frames", "none"}, true, GrabResult::Cancelled},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_EQ(SimCam({"fault", "clear"}), 0);
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
        ASSERT_EQ(SimCam(test.fault), 0);
        CComRef<IBaseFilter> camera = BindPlainDevice();
        ASSERT_TRUE(camera.IsValid());
        GrabLimits limits;
        limits.settleFrames = 10;
        limits.settleMs = 10000;
        limits.timeoutMs = 1500;
        UniqueHandle cancel(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        UniqueHandle canceller;
        if (test.cancel)
            canceller.Reset(reinterpret_cast<HANDLE>(
                _beginthreadex(nullptr, 0, CancelSoon, cancel.Get(), 0, nullptr)));
        GrabbedFrame frame;
        const DWORD start = GetTickCount();
        EXPECT_EQ(GrabFrame(camera.Get(), nullptr, limits, cancel.Get(), frame), test.expected);
        const DWORD spent = GetTickCount() - start;
        EXPECT_LT(spent, test.cancel ? 1200u : 4000u);
        EXPECT_TRUE(frame.bytes.empty());
        EXPECT_TRUE(FilterIsFree(camera.Get()));
        if (canceller.IsValid())
            WaitForSingleObject(canceller.Get(), 2000);
    }
}

TEST_F(FrameGrabTest, AFilterWithoutACapturePinListsNothingAndGrabsNothing) {
    std::vector<CMediaTypeCopy> formats(1);
    EXPECT_FALSE(ListCaptureFormats(nullptr, formats));
    EXPECT_TRUE(formats.empty());
    GrabbedFrame frame;
    EXPECT_EQ(GrabFrame(nullptr, nullptr, GrabLimits(), nullptr, frame), GrabResult::NoGraph);
}

} // namespace
