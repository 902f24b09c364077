// The simulated devices' live streams: the Velmora camera's capture pin (simcam register
// --capture-pin) beside its still pin, and each device's stream report as tests and other
// processes read it.
#include "support/ChildProcess.h"
#include "support/WindowsFiles.h"
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "support/CaptureGraph.h"
#include "support/SimCamStreamReport.h"

#include "tools/simcam/FrameMaker.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamRegistration.h"
#include "tools/simcam/TestPattern.h"
#include "tray/device/CameraContract.h"
#include "tray/device/CameraPropertyAccess.h"

#include "framework/ComRef.h"
#include "framework/System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr LONG STILL_TRIGGER = 8;

// A device that streams, and the commands that register, unplug and plug it.
struct StreamingDevice {
    const char* name;
    StreamSource source;
    StreamSource other;
    std::vector<std::string> registration;
    const wchar_t* friendlyName;
    std::vector<std::string> unplug;
    std::vector<std::string> plug;
    const CLSID* clsid;
};

const StreamingDevice STREAMING_DEVICES[] = {
    {"camera",
     StreamSource::Camera,
     StreamSource::PlainDevice,
     {"register", "--capture-pin"},
     L"PC Camera (simulated)",
     {"unplug"},
     {"plug"},
     &CLSID_SimulatedCamera},
    {"plain device",
     StreamSource::PlainDevice,
     StreamSource::Camera,
     {"register", "--no-control"},
     L"Video Device (simulated)",
     {"unplug", "--no-control"},
     {"plug", "--no-control"},
     &CLSID_SimulatedPlainDevice},
};

const StreamingDevice& Camera() {
    return STREAMING_DEVICES[0];
}

const StreamFormat FORMAT = {StreamKind::Yuy2, 320, 240};

// "simcam status" in a process of its own.
std::string StatusFromAnotherProcess() {
    std::string output;
    RunProgram("\"" + SimCamExePath() + "\" status", output);
    return output;
}

std::vector<std::wstring> PinNames(IBaseFilter& filter) {
    std::vector<std::wstring> names;
    CComRef<IEnumPins> pins;
    if (FAILED(filter.EnumPins(pins.Receive())))
        return names;
    CComRef<IPin> pin;
    while (pins->Next(1, pin.Receive(), nullptr) == S_OK) {
        PIN_INFO info = {};
        if (SUCCEEDED(pin->QueryPinInfo(&info))) {
            names.push_back(info.achName);
            if (info.pFilter)
                info.pFilter->Release();
        }
        pin.Reset();
    }
    return names;
}

CComRef<IPin> PinOfCategory(const CaptureGraph& capture, const GUID& category) {
    CComRef<IPin> pin;
    capture.builder->FindPin(capture.source.Get(), PINDIR_OUTPUT, &category, nullptr, FALSE, 0,
                             pin.Receive());
    return pin;
}

class LiveStreamTest : public SimulatedCameraTest {
protected:
    // A graph from the device into a sink, in FORMAT, running until a few frames have come.
    void StartStream(const StreamingDevice& device, CaptureGraph& capture) {
        ASSERT_TRUE(MakeCaptureGraph(capture, device.friendlyName));
        const CComRef<IAMStreamConfig> config = capture.StreamConfig();
        ASSERT_TRUE(config.IsValid());
        ASSERT_EQ(SetStreamFormat(*config.Get(), FORMAT), S_OK);
        ASSERT_TRUE(RenderIntoSink(capture));
        EXPECT_FALSE(IsStreamRunning(device.source));
        ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
        ASSERT_TRUE(capture.sink->WaitForFrames(4, 10000));
    }
};

// Without the option the camera's filter is as it always was: one still pin, no stream; with
// it a capture pin follows the still pin, and video control's trigger stays the still pin's.
TEST_F(LiveStreamTest, TheVelmoraCameraHasACapturePinOnlyWhenRegisteredWithIt) {
    for (bool option : {false, true, false}) {
        SCOPED_TRACE(option ? "--capture-pin" : "plain register");
        ASSERT_EQ(option ? SimCam({"register", "--capture-pin"}) : SimCam({"register"}), 0);
        CaptureGraph capture;
        ASSERT_TRUE(MakeCaptureGraph(capture, L"PC Camera (simulated)"));
        const std::vector<std::wstring> expected =
            option ? std::vector<std::wstring>{L"Still", L"Capture"}
                   : std::vector<std::wstring>{L"Still"};
        EXPECT_EQ(PinNames(*capture.source.Get()), expected);
        CComRef<IPin> found;
        EXPECT_EQ(capture.source->FindPin(L"Capture", found.Receive()),
                  option ? S_OK : VFW_E_NOT_FOUND);
        const CComRef<IPin> still = PinOfCategory(capture, PIN_CATEGORY_STILL);
        const CComRef<IPin> live = PinOfCategory(capture, PIN_CATEGORY_CAPTURE);
        ASSERT_TRUE(still.IsValid());
        EXPECT_EQ(live.IsValid(), option);
        EXPECT_EQ(live.Get(), found.Get());
        CComRef<IAMVideoControl> control;
        ASSERT_EQ(capture.source.QueryInto(IID_IAMVideoControl, control), S_OK);
        LONG flags = 0;
        ASSERT_EQ(control->GetCaps(still.Get(), &flags), S_OK);
        EXPECT_EQ(flags, 12);
        if (option) {
            ASSERT_EQ(control->GetCaps(live.Get(), &flags), S_OK);
            EXPECT_EQ(flags, 0);
            EXPECT_EQ(control->SetMode(live.Get(), STILL_TRIGGER), E_INVALIDARG);
        }
        // The camera has no picture controls of a webcam either way.
        CComRef<IAMVideoProcAmp> procAmp;
        EXPECT_EQ(capture.source.QueryInto(IID_IAMVideoProcAmp, procAmp), E_NOINTERFACE);
        // Paused, only a live source says it cannot cue.
        ASSERT_TRUE(SUCCEEDED(capture.source->Pause()));
        FILTER_STATE state = State_Stopped;
        EXPECT_EQ(capture.source->GetState(0, &state), option ? VFW_S_CANT_CUE : S_OK);
        EXPECT_EQ(state, State_Paused);
        ASSERT_TRUE(SUCCEEDED(capture.source->Stop()));
        std::string status;
        SimCam({"status"}, &status);
        EXPECT_NE(status.find(option ? "camera capture pin 1\n" : "camera capture pin 0\n"),
                  std::string::npos)
            << status;
    }
}

// Each device's stream: frames with a rising counter arrive; meanwhile the report says it
// runs, in this process, with a count that moves, and another process reads the same; stopped,
// it says so at once with the count of frames the sink got. The other device's report is not
// touched.
TEST_F(LiveStreamTest, EachDevicesStreamReportsThatItRunsItsFramesAndItsStop) {
    for (const StreamingDevice& device : STREAMING_DEVICES) {
        SCOPED_TRACE(device.name);
        ASSERT_EQ(SimCam(device.registration), 0);
        EXPECT_EQ(StreamReportOf(device.source).startedAt, 0u);
        const LiveStreamReport otherBefore = StreamReportOf(device.other);
        CaptureGraph capture;
        ASSERT_NO_FATAL_FAILURE(StartStream(device, capture));
        const std::vector<CapturedFrame> frames = capture.sink->Frames();
        for (size_t i = 1; i < frames.size(); ++i) {
            uint32_t previous = 0;
            uint32_t counter = 0;
            ASSERT_TRUE(ReadCounter(FORMAT, frames[i - 1], previous));
            ASSERT_TRUE(ReadCounter(FORMAT, frames[i], counter));
            EXPECT_GE(FrameCounterValue(counter - previous), 1u) << i;
            EXPECT_LE(FrameCounterValue(counter - previous), 10u) << i;
        }
        EXPECT_EQ(capture.sink->Header().biCompression, StreamCompression(FORMAT));
        ASSERT_TRUE(WaitForStreamRunning(device.source, true, 1000));
        const LiveStreamReport running = StreamReportOf(device.source);
        EXPECT_EQ(running.processId, GetCurrentProcessId());
        EXPECT_NE(running.startedAt, 0u);
        EXPECT_EQ(running.stoppedAt, 0u);
        const uint32_t sentBefore = FramesSent(device.source);
        EXPECT_TRUE(WaitUntil(2000, [&] { return FramesSent(device.source) >= sentBefore + 5; }))
            << sentBefore << " then " << FramesSent(device.source);
        const std::string name = std::string(device.name) + " stream ";
        std::string status = StatusFromAnotherProcess();
        EXPECT_NE(status.find(name + "running 1"), std::string::npos) << status;
        EXPECT_NE(status.find(name + "stopped -"), std::string::npos) << status;
        EXPECT_FALSE(IsStreamRunning(device.other));

        capture.StopAndWait();
        const DWORD stoppedAt = GetTickCount();
        EXPECT_TRUE(WaitForStreamRunning(device.source, false, 500));
        EXPECT_LT(GetTickCount() - stoppedAt, 500u);
        const LiveStreamReport stopped = StreamReportOf(device.source);
        EXPECT_EQ(stopped.startedAt, running.startedAt);
        EXPECT_GE(stopped.stoppedAt, stopped.startedAt);
        EXPECT_EQ(stopped.framesSent, capture.sink->FrameCount());
        status = StatusFromAnotherProcess();
        EXPECT_NE(status.find(name + "running 0"), std::string::npos) << status;
        EXPECT_NE(status.find(name + "frames " + std::to_string(stopped.framesSent)),
                  std::string::npos)
            << status;
        EXPECT_EQ(status.find(name + "stopped -"), std::string::npos) << status;

        // Run again: a new stream, counted from its own start.
        const size_t seen = capture.sink->FrameCount();
        ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
        ASSERT_TRUE(capture.sink->WaitForFrames(seen + 2, 5000));
        EXPECT_TRUE(WaitForStreamRunning(device.source, true, 1000));
        const LiveStreamReport again = StreamReportOf(device.source);
        EXPECT_GE(again.startedAt, stopped.stoppedAt);
        capture.StopAndWait();
        EXPECT_EQ(FramesSent(device.source), capture.sink->FrameCount() - seen);
        const LiveStreamReport otherAfter = StreamReportOf(device.other);
        EXPECT_EQ(otherAfter.startedAt, otherBefore.startedAt);
        EXPECT_EQ(otherAfter.framesSent, otherBefore.framesSent);
        EXPECT_FALSE(otherAfter.running);
    }
}

// A snapshot while the capture pin streams: the still road writes snap.dat and sets the ready
// bit as ever, and the frames go on.
TEST_F(LiveStreamTest, TheStillPinTakesAStillWhileTheCapturePinStreams) {
    ASSERT_EQ(SimCam(Camera().registration), 0);
    ASSERT_EQ(SimCam({"set", "sensor", "352x288"}), 0);
    CaptureGraph capture;
    ASSERT_NO_FATAL_FAILURE(StartStream(Camera(), capture));
    ASSERT_FALSE(IsExistingFile(SnapshotPath()));
    const CComRef<IPin> still = PinOfCategory(capture, PIN_CATEGORY_STILL);
    ASSERT_TRUE(still.IsValid());
    CComRef<IAMVideoControl> control;
    ASSERT_EQ(capture.source.QueryInto(IID_IAMVideoControl, control), S_OK);
    ASSERT_EQ(control->SetMode(still.Get(), STILL_TRIGGER), S_OK);
    EXPECT_TRUE(IsExistingFile(SnapshotPath()));
    EXPECT_NE(ReadDriverStatus() & STATUS_SNAPSHOT_READY, 0u);
    const std::string picture = ReadWholeFile(SnapshotPath());
    EXPECT_GT(picture.size(), 352u * 288u);
    const size_t seen = capture.sink->FrameCount();
    EXPECT_TRUE(capture.sink->WaitForFrames(seen + 3, 5000));
    EXPECT_TRUE(IsStreamRunning(StreamSource::Camera));
    EXPECT_EQ(capture.sink->Header().biWidth, FORMAT.width);
    capture.StopAndWait();
}

// The Velmora camera applies the effect it is sent: its frames show it from then on, as its
// stills do, with their counter still readable; before any code they are the plain bars.
TEST_F(LiveStreamTest, TheCamerasFramesShowTheEffectItWasLastSent) {
    ASSERT_EQ(SimCam(Camera().registration), 0);
    CaptureGraph capture;
    ASSERT_NO_FATAL_FAILURE(StartStream(Camera(), capture));
    CComRef<ICameraPropertyAccess> camera;
    ASSERT_EQ(capture.source.QueryInto(IID_ICameraPropertyAccess, camera), S_OK);
    // Luma across a row of the band, above its label, within a frame's border.
    const auto bandRow = [&](const CapturedFrame& frame) {
        std::vector<int> luma;
        const size_t row = static_cast<size_t>(FORMAT.height * 2 / 3 + 4) * FORMAT.width * 2;
        for (int x = 24; x < FORMAT.width - 24; x += 8)
            luma.push_back(frame.bytes.at(row + x * 2));
        return luma;
    };
    const auto spread = [](const std::vector<int>& values) {
        return *std::max_element(values.begin(), values.end()) -
               *std::min_element(values.begin(), values.end());
    };
    EXPECT_GT(spread(bandRow(capture.sink->Frames().back())), 100);
    for (uint32_t effect : {7u, 55u}) {
        SCOPED_TRACE(effect);
        CameraRequest request = MakeCameraRequest(effect);
        ASSERT_EQ(camera->Set(CAMPROP_EFFECT, &request, sizeof request), S_OK);
        const size_t seen = capture.sink->FrameCount();
        ASSERT_TRUE(capture.sink->WaitForFrames(seen + 3, 5000));
        const CapturedFrame frame = capture.sink->Frames().back();
        // The band, flat.
        for (int luma : bandRow(frame))
            EXPECT_EQ(luma, PixelLuma(MakePixel(48, 48, 48)));
        // A frame's border down the left edge, whatever bar is there.
        const int edge = frame.bytes.at(static_cast<size_t>(120) * FORMAT.width * 2 + 4);
        EXPECT_EQ(edge == PixelLuma(MakePixel(200, 150, 40)), IsFrameCode(effect)) << edge;
        uint32_t counter = 0;
        EXPECT_TRUE(ReadCounter(FORMAT, frame, counter));
    }
    capture.StopAndWait();
}

// simcam unplug (the device's own) while its stream runs: the report says stopped before the
// graph hears the device is lost; the sink has its end of stream and no frame after; plugged
// again, the device is listed again. The stream's unplug fault does the same for the camera.
TEST_F(LiveStreamTest, UnpluggingAStreamingDeviceEndsItsStreamAndItsReportSaysStopped) {
    for (const StreamingDevice& device : STREAMING_DEVICES) {
        SCOPED_TRACE(device.name);
        ASSERT_EQ(SimCam(device.registration), 0);
        CaptureGraph capture;
        ASSERT_NO_FATAL_FAILURE(StartStream(device, capture));
        ASSERT_TRUE(WaitForStreamRunning(device.source, true, 1000));
        ASSERT_EQ(SimCam(device.unplug), 0);
        EXPECT_FALSE(IsListedAsVideoInput(*device.clsid));
        EXPECT_TRUE(WaitForDeviceLost(capture, 3000));
        EXPECT_FALSE(IsStreamRunning(device.source));
        EXPECT_NE(StreamReportOf(device.source).stoppedAt, 0u);
        EXPECT_TRUE(WaitUntil(1000, [&] { return capture.sink->EndOfStreamSeen(); }));
        const size_t count = capture.sink->FrameCount();
        Sleep(300);
        EXPECT_EQ(capture.sink->FrameCount(), count);
        EXPECT_EQ(FramesSent(device.source), count);
        capture.StopAndWait();
        ASSERT_EQ(SimCam(device.plug), 0);
        EXPECT_TRUE(IsListedAsVideoInput(*device.clsid));
    }
    ASSERT_EQ(SimCam({"fault", "frames", "unplug", "5"}), 0);
    CaptureGraph capture;
    ASSERT_TRUE(MakeCaptureGraph(capture, Camera().friendlyName));
    ASSERT_TRUE(RenderIntoSink(capture));
    ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
    EXPECT_TRUE(WaitForDeviceLost(capture, 5000));
    EXPECT_EQ(capture.sink->FrameCount(), 5u);
    EXPECT_EQ(FramesSent(StreamSource::Camera), 5u);
    EXPECT_FALSE(IsListedAsVideoInput(CLSID_SimulatedCamera));
    EXPECT_EQ(ReadDriverStatus() & STATUS_PRESENT, 0u);
    capture.StopAndWait();
}

} // namespace
