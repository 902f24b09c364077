// The plain video device as a webcam: capture graphs built as a program would build them,
// from the device the system lists into a sink of the test's own.
#include "support/ChildProcess.h"
#include "support/WineTestSupport.h"
#include "tray/SimulatedCameraFixture.h"

#include "support/CaptureGraph.h"

#include "tools/simcam/FrameMaker.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamRegistration.h"

#include "framework/ComRef.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

namespace {

// Mean luma over the bars (below the counter) of a YUY2 frame.
double MeanBarLuma(const StreamFormat& format, const CapturedFrame& frame) {
    // A mean of luma bytes cannot be negative, so -1 marks a frame too short to hold the format
    // and fails the comparisons made with it.
    if (frame.bytes.size() < StreamFrameBytes(format))
        return -1;
    // Skips two block heights from the top to keep the counter out of the mean, as its blocks
    // change with the frame number. At 320 pixels wide the sampling starts at row 32.
    const int top = FrameCounterBlock(format.width) * 2;
    double sum = 0;
    size_t count = 0;
    for (int y = top; y < format.height; y += 4)
        for (int x = 0; x < format.width; x += 4) {
            // A YUY2 pixel takes two bytes with its luma first, hence the factor of two for both
            // row and column. Every fourth pixel of every fourth row is enough for a mean.
            sum += frame.bytes[static_cast<size_t>(y) * format.width * 2 + x * 2];
            ++count;
        }
    return count ? sum / count : 0;
}

// A thread snapshot covers the whole system whatever process id is passed, so the entries have to
// be filtered by their owner.
size_t ThreadsOfThisProcess() {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    // Thread32First fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof entry;
    size_t count = 0;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more;
         more = Thread32Next(snapshot.Get(), &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    return count;
}

// Gives its tests a registered plain device and one way to run a graph. Tests that need the graph
// while it runs build it themselves with MakeCaptureGraph and RenderIntoSink.
class PlainDeviceStreamTest : public SimulatedCameraTest {
protected:
    void SetUp() override {
        SimulatedCameraTest::SetUp();
        ASSERT_EQ(SimCam({"register", "--no-control"}), 0);
    }

    // Runs a graph in `format` until `frames` have come (or the time is up).
    void Stream(CaptureGraph& capture, const StreamFormat& format, size_t frames) {
        // A failed ASSERT only returns from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop their own test as well.
        ASSERT_TRUE(MakeCaptureGraph(capture));
        const CComRef<IAMStreamConfig> config = capture.StreamConfig();
        ASSERT_TRUE(config.IsValid());
        // The format has to be chosen before the pins are connected, because connecting settles
        // the media type.
        ASSERT_EQ(SetStreamFormat(*config.Get(), format), S_OK);
        ASSERT_TRUE(RenderIntoSink(capture));
        ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
        // An EXPECT and not an ASSERT, so the graph is still stopped when the frames do not come
        // in time.
        EXPECT_TRUE(capture.sink->WaitForFrames(frames, 10000));
        capture.StopAndWait();
    }
};

// Takes each layout through a real graph and checks three things together: the header the sink was
// given, the size and times of the samples, and the counter in the picture itself.
TEST_F(PlainDeviceStreamTest, EveryFormatArrivesAtItsSizeWithARisingFrameCounter) {
    // Set before any graph is built, since the list includes sizes the default one lacks. The RGB
    // width of 322 is there to need row padding.
    ASSERT_EQ(SimCam({"set", "formats", "yuy2:640x480,rgb24:322x240,i420:352x288,mjpg:1280x720"}),
              0);
    const StreamFormat formats[] = {{StreamKind::Yuy2, 640, 480},
                                    {StreamKind::Rgb24, 322, 240},
                                    {StreamKind::I420, 352, 288},
                                    {StreamKind::Mjpg, 1280, 720}};
    for (const StreamFormat& format : formats) {
        SCOPED_TRACE(StreamKindName(format.kind));
        CaptureGraph capture;
        ASSERT_NO_FATAL_FAILURE(Stream(capture, format, 6));
        const BITMAPINFOHEADER header = capture.sink->Header();
        EXPECT_EQ(header.biWidth, format.width);
        EXPECT_EQ(header.biHeight, format.height);
        EXPECT_EQ(header.biCompression, StreamCompression(format));
        EXPECT_EQ(header.biBitCount, StreamBitCount(format));
        EXPECT_EQ(header.biSizeImage, StreamFrameBytes(format));
        const std::vector<CapturedFrame> frames = capture.sink->Frames();
        ASSERT_GE(frames.size(), 6u);
        uint32_t previous = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const CapturedFrame& frame = frames[i];
            if (format.kind == StreamKind::Mjpg) {
                ASSERT_GE(frame.bytes.size(), 4u);
                EXPECT_EQ(frame.bytes[0], 0xFF);
                EXPECT_EQ(frame.bytes[1], 0xD8);
                // Compressed frames vary in size, and biSizeImage is their upper limit. A receiver
                // may allocate exactly that much.
                EXPECT_LE(frame.bytes.size(), header.biSizeImage);
                EXPECT_TRUE(JpegHasHuffmanTables(frame.bytes.data(), frame.bytes.size()));
            } else {
                // Rows as the header says: 322 RGB pixels take 968 bytes a row, padded.
                EXPECT_EQ(frame.bytes.size(), header.biSizeImage);
            }
            EXPECT_TRUE(frame.timed);
            // Sample times are in units of 100 nanoseconds, so 333333 is one thirtieth of a
            // second.
            EXPECT_EQ(frame.stop - frame.start, 333333);
            uint32_t counter = 0;
            ASSERT_TRUE(ReadCounter(format, frame, counter)) << i;
            if (i > 0) {
                // The counter has limited bits and may wrap during the run. The unsigned
                // difference cut to those bits still gives the step: with sixteen bits, going from
                // 0xFFFF to 2 is a step of 3. Steps up to 10 are allowed, because the number
                // follows the clock and a busy machine skips some.
                const uint32_t step = FrameCounterValue(counter - previous);
                EXPECT_GE(step, 1u) << i;
                EXPECT_LE(step, 10u) << i;
                EXPECT_GE(frame.start, frames[i - 1].start) << i;
            }
            previous = counter;
        }
    }
}

TEST_F(PlainDeviceStreamTest, TheCountersNumberIsTheTickCountInThirtiethsOfASecond) {
    CaptureGraph capture;
    // Milliseconds * 3 / 100 gives thirtieths of a second. The product needs 64 bits, as three
    // times the tick count passes 32 bits after about 16 days of uptime.
    const uint32_t before = static_cast<uint32_t>(static_cast<uint64_t>(GetTickCount()) * 3 / 100);
    ASSERT_NO_FATAL_FAILURE(Stream(capture, {StreamKind::Yuy2, 320, 240}, 2));
    const uint32_t after = static_cast<uint32_t>(static_cast<uint64_t>(GetTickCount()) * 3 / 100);
    const std::vector<CapturedFrame> frames = capture.sink->Frames();
    ASSERT_FALSE(frames.empty());
    uint32_t counter = 0;
    ASSERT_TRUE(ReadCounter({StreamKind::Yuy2, 320, 240}, frames.front(), counter));
    // Compares distances from `before`, not the numbers themselves, so a counter that wraps
    // between the two readings does no harm. If 60 thirtieths passed in all, the first frame must
    // lie 0 to 60 after `before`.
    EXPECT_LE(FrameCounterValue(counter - before), FrameCounterValue(after - before));
}

// The same list must appear through the stream configuration and through the pin's media types,
// since programs may ask either one.
TEST_F(PlainDeviceStreamTest, TheCapabilitiesAndMediaTypesListTheSetFormats) {
    ASSERT_EQ(SimCam({"set", "formats", "mjpg:1280x720,yuy2:160x120"}), 0);
    CaptureGraph capture;
    ASSERT_TRUE(MakeCaptureGraph(capture));
    const CComRef<IAMStreamConfig> config = capture.StreamConfig();
    ASSERT_TRUE(config.IsValid());
    int count = 0;
    int size = 0;
    ASSERT_EQ(config->GetNumberOfCapabilities(&count, &size), S_OK);
    EXPECT_EQ(count, 2);
    // GetFormat hands over both the structure and its format block, so both are freed here, the
    // block first because the structure holds its pointer. No format was chosen, so the first of
    // the list, 1280 wide, is current.
    AM_MEDIA_TYPE* type = nullptr;
    ASSERT_EQ(config->GetFormat(&type), S_OK);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader.biWidth, 1280);
    // MJPG is the current format, and its samples differ in size.
    EXPECT_FALSE(type->bFixedSizeSamples);
    CoTaskMemFree(type->pbFormat);
    CoTaskMemFree(type);
    // A format it does not offer is refused.
    AM_MEDIA_TYPE other = {};
    VIDEOINFOHEADER info = {};
    info.bmiHeader.biWidth = 640;
    info.bmiHeader.biHeight = 480;
    other.majortype = MEDIATYPE_Video;
    other.subtype = MEDIASUBTYPE_RGB24;
    other.formattype = FORMAT_VideoInfo;
    other.cbFormat = sizeof info;
    other.pbFormat = reinterpret_cast<BYTE*>(&info);
    EXPECT_EQ(config->SetFormat(&other), VFW_E_INVALIDMEDIATYPE);
    // The pin lists the same types.
    CComRef<IPin> pin;
    ASSERT_EQ(capture.builder->FindPin(capture.source.Get(), PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE,
                                       nullptr, FALSE, 0, pin.Receive()),
              S_OK);
    CComRef<IEnumMediaTypes> types;
    ASSERT_EQ(pin->EnumMediaTypes(types.Receive()), S_OK);
    size_t listed = 0;
    // Next gives something other than S_OK once the list is exhausted, which ends the loop. The
    // items belong to the caller and are freed as they come.
    for (AM_MEDIA_TYPE* item = nullptr; types->Next(1, &item, nullptr) == S_OK; ++listed) {
        CoTaskMemFree(item->pbFormat);
        CoTaskMemFree(item);
    }
    EXPECT_EQ(listed, 2u);
    // An odd height is refused by the command too, with 2 as its result.
    EXPECT_EQ(SimCam({"set", "formats", "yuy2:640x481"}), 2);
}

TEST_F(PlainDeviceStreamTest, SetFormatChangesWhatArrives) {
    const StreamFormat first = {StreamKind::Yuy2, 640, 480};
    const StreamFormat second = {StreamKind::Rgb24, 320, 240};
    // The first format is also the head of the default list and would arrive even if SetFormat did
    // nothing. The second one shows that the choice takes effect. A new graph is built for each.
    for (const StreamFormat& format : {first, second}) {
        CaptureGraph capture;
        ASSERT_NO_FATAL_FAILURE(Stream(capture, format, 2));
        EXPECT_EQ(capture.sink->Header().biWidth, format.width);
        ASSERT_FALSE(capture.sink->Frames().empty());
        EXPECT_EQ(capture.sink->Frames().back().bytes.size(), StreamFrameBytes(format));
    }
}

// Changes the control while the graph runs and measures the delivered pixels, so the path from the
// interface to the frame maker is covered. It then checks the ranges of the other controls and
// that settings are shared between filters.
TEST_F(PlainDeviceStreamTest, BrightnessMovesTheLumaAndAutoTakesTheDefault) {
    const StreamFormat format = {StreamKind::Yuy2, 320, 240};
    CaptureGraph capture;
    ASSERT_TRUE(MakeCaptureGraph(capture));
    CComRef<IAMVideoProcAmp> procAmp;
    ASSERT_EQ(capture.source.QueryInto(IID_IAMVideoProcAmp, procAmp), S_OK);
    long minimum = 0, maximum = 0, step = 0, byDefault = 0, flags = 0;
    ASSERT_EQ(
        procAmp->GetRange(VideoProcAmp_Brightness, &minimum, &maximum, &step, &byDefault, &flags),
        S_OK);
    EXPECT_LT(minimum, 0);
    EXPECT_GT(maximum, 0);
    EXPECT_EQ(byDefault, 0);
    // One step beyond the limit must be refused, not clamped in silence.
    EXPECT_EQ(procAmp->Set(VideoProcAmp_Brightness, maximum + 1, VideoProcAmp_Flags_Manual),
              E_INVALIDARG);
    const CComRef<IAMStreamConfig> config = capture.StreamConfig();
    ASSERT_TRUE(config.IsValid());
    ASSERT_EQ(SetStreamFormat(*config.Get(), format), S_OK);
    ASSERT_TRUE(RenderIntoSink(capture));
    // Counts the frames already seen and waits for three more before measuring, so a frame made
    // before the change took effect is not taken for the result. The graph must be running, or the
    // wait runs out.
    const auto lumaWith = [&](long brightness, long setFlags) {
        EXPECT_EQ(procAmp->Set(VideoProcAmp_Brightness, brightness, setFlags), S_OK);
        const size_t seen = capture.sink->FrameCount();
        EXPECT_TRUE(capture.sink->WaitForFrames(seen + 3, 5000));
        const std::vector<CapturedFrame> frames = capture.sink->Frames();
        return frames.empty() ? -1.0 : MeanBarLuma(format, frames.back());
    };
    ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
    const double normal = lumaWith(0, VideoProcAmp_Flags_Manual);
    const double bright = lumaWith(60, VideoProcAmp_Flags_Manual);
    const double dark = lumaWith(-60, VideoProcAmp_Flags_Manual);
    // The value -60 is passed along with the automatic flag but must not darken the picture.
    const double automatic = lumaWith(-60, VideoProcAmp_Flags_Auto);
    capture.StopAndWait();
    // Brightness moves the channels by 60, but bars already near black or white are clamped, so
    // the mean moves less. Hence only half of that is demanded.
    EXPECT_GT(bright, normal + 30);
    EXPECT_LT(dark, normal - 30);
    EXPECT_NEAR(automatic, normal, 1.0);
    long value = 1;
    ASSERT_EQ(procAmp->Get(VideoProcAmp_Brightness, &value, &flags), S_OK);
    EXPECT_EQ(flags, VideoProcAmp_Flags_Auto);
    // Contrast and saturation are there too, and the camera control's exposure.
    EXPECT_EQ(
        procAmp->GetRange(VideoProcAmp_Contrast, &minimum, &maximum, &step, &byDefault, &flags),
        S_OK);
    EXPECT_EQ(
        procAmp->GetRange(VideoProcAmp_Saturation, &minimum, &maximum, &step, &byDefault, &flags),
        S_OK);
    // A control the device does not have must be reported as unsupported, which is how a program
    // knows to hide it.
    EXPECT_EQ(procAmp->GetRange(VideoProcAmp_Hue, &minimum, &maximum, &step, &byDefault, &flags),
              E_PROP_ID_UNSUPPORTED);
    CComRef<IAMCameraControl> camera;
    ASSERT_EQ(capture.source.QueryInto(IID_IAMCameraControl, camera), S_OK);
    EXPECT_EQ(
        camera->GetRange(CameraControl_Exposure, &minimum, &maximum, &step, &byDefault, &flags),
        S_OK);
    EXPECT_EQ(camera->Set(CameraControl_Exposure, -3, CameraControl_Flags_Manual), S_OK);
    ASSERT_EQ(camera->Get(CameraControl_Exposure, &value, &flags), S_OK);
    EXPECT_EQ(value, -3);
    // The settings are the device's: another filter of it shows them.
    ASSERT_EQ(procAmp->Set(VideoProcAmp_Contrast, 140, VideoProcAmp_Flags_Manual), S_OK);
    // Binds the device a second time. The check that the two pointers differ matters, because the
    // same filter would trivially show its own setting.
    const CComRef<IBaseFilter> other = BindListedDevice(L"Video Device (simulated)");
    ASSERT_TRUE(other.IsValid());
    ASSERT_NE(other.Get(), capture.source.Get());
    CComRef<IAMVideoProcAmp> otherProcAmp;
    ASSERT_EQ(other.QueryInto(IID_IAMVideoProcAmp, otherProcAmp), S_OK);
    ASSERT_EQ(otherProcAmp->Get(VideoProcAmp_Contrast, &value, &flags), S_OK);
    EXPECT_EQ(value, 140);
    EXPECT_EQ(flags, VideoProcAmp_Flags_Manual);
}

// Goes through run, stop, run again, pause and final stop, then checks that no objects or threads
// remain.
TEST_F(PlainDeviceStreamTest, StopEndsDeliveryTheGraphRunsAgainAndNothingIsLeftBehind) {
    const size_t threadsBefore = ThreadsOfThisProcess();
    {
        CaptureGraph capture;
        ASSERT_NO_FATAL_FAILURE(Stream(capture, {StreamKind::Rgb24, 320, 240}, 3));
        const size_t stopped = capture.sink->FrameCount();
        // At thirty frames a second about nine would arrive in this time if delivery went on.
        Sleep(300);
        EXPECT_EQ(capture.sink->FrameCount(), stopped);
        ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
        // The sink goes on counting over both runs, so the target is relative to the count at the
        // stop.
        EXPECT_TRUE(capture.sink->WaitForFrames(stopped + 3, 5000));
        // Paused, a live source sends nothing and says it cannot cue.
        ASSERT_TRUE(SUCCEEDED(capture.control->Pause()));
        FILTER_STATE state = State_Stopped;
        EXPECT_EQ(capture.source->GetState(0, &state), VFW_S_CANT_CUE);
        EXPECT_EQ(state, State_Paused);
        const size_t paused = capture.sink->FrameCount();
        Sleep(300);
        EXPECT_EQ(capture.sink->FrameCount(), paused);
        capture.StopAndWait();
    }
    CoFreeUnusedLibraries();
    // S_OK means that nothing still holds the filter's module, so a forgotten reference to one of
    // its objects shows here.
    EXPECT_EQ(SimCamFilterCanUnloadNow(), S_OK);
    // Threads may take a moment to end after the release, hence the wait. Fewer than before is
    // fine, as unrelated threads can end meanwhile.
    EXPECT_TRUE(WaitUntil(2000, [&] { return ThreadsOfThisProcess() <= threadsBefore; }))
        << ThreadsOfThisProcess() << " threads, " << threadsBefore << " before";
}

TEST_F(PlainDeviceStreamTest, ASinkWithoutAnAllocatorGetsTheSystemsMemoryAllocator) {
    CaptureGraph capture;
    ASSERT_TRUE(MakeCaptureGraph(capture));
    // Replaces the sink that came with the graph, since RenderIntoSink is not used here.
    capture.sink = CCaptureSink::Create();
    ASSERT_EQ(capture.graph->AddFilter(capture.sink.Get(), L"Sink"), S_OK);
    CComRef<IPin> output;
    ASSERT_EQ(capture.source->FindPin(L"Capture", output.Receive()), S_OK);
    // Straight to the sink, no tee between: the source must bring the allocator.
    ASSERT_EQ(capture.graph->ConnectDirect(output.Get(), capture.sink->InputPin(), nullptr), S_OK);
    ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
    EXPECT_TRUE(capture.sink->WaitForFrames(3, 5000));
    capture.StopAndWait();
    // With no type given to ConnectDirect and no format set, the pins agree on the first of the
    // default formats.
    EXPECT_EQ(capture.sink->Header().biCompression, StreamCompression(DefaultStreamFormats()[0]));
}

// Sets one fault at a time and builds a new graph after it. Faults add up, so the earlier ones are
// removed before the next is set.
TEST_F(PlainDeviceStreamTest, TheStreamFaultsDoWhatTheySay) {
    const StreamFormat format = {StreamKind::Mjpg, 640, 480};
    {
        SCOPED_TRACE("frames none");
        ASSERT_EQ(SimCam({"fault", "frames", "none"}), 0);
        CaptureGraph capture;
        ASSERT_TRUE(MakeCaptureGraph(capture));
        ASSERT_TRUE(RenderIntoSink(capture));
        ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
        // Here the timeout is the expected outcome: a full second passes without a frame, although
        // the filter reports that it is running.
        EXPECT_FALSE(capture.sink->WaitForFrames(1, 1000));
        FILTER_STATE state = State_Stopped;
        EXPECT_EQ(capture.source->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Running);
        capture.StopAndWait();
    }
    {
        SCOPED_TRACE("frames slow");
        ASSERT_EQ(SimCam({"fault", "frames", "normal"}), 0);
        ASSERT_EQ(SimCam({"fault", "frames", "slow", "1500"}), 0);
        CaptureGraph capture;
        ASSERT_TRUE(MakeCaptureGraph(capture));
        ASSERT_TRUE(RenderIntoSink(capture));
        // Taken before Run, so the measured time includes the whole delay. The limit below is 1400
        // and not 1500 because the tick count is coarse, and the unsigned subtraction stays right
        // if it wraps.
        const DWORD start = GetTickCount();
        ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
        ASSERT_TRUE(capture.sink->WaitForFrames(1, 6000));
        EXPECT_GE(GetTickCount() - start, 1400u);
        capture.StopAndWait();
    }
    {
        SCOPED_TRACE("mjpg bare");
        ASSERT_EQ(SimCam({"fault", "clear"}), 0);
        ASSERT_EQ(SimCam({"fault", "mjpg", "bare"}), 0);
        CaptureGraph capture;
        ASSERT_NO_FATAL_FAILURE(Stream(capture, format, 2));
        // The tables are looked for in the delivered bytes, after checking that the frame still
        // begins as a JPEG stream.
        const std::vector<CapturedFrame> frames = capture.sink->Frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back().bytes[0], 0xFF);
        EXPECT_FALSE(JpegHasHuffmanTables(frames.back().bytes.data(), frames.back().bytes.size()));
    }
    {
        SCOPED_TRACE("frames unplug");
        ASSERT_EQ(SimCam({"fault", "clear"}), 0);
        ASSERT_EQ(SimCam({"fault", "frames", "unplug", "5"}), 0);
        CaptureGraph capture;
        ASSERT_TRUE(MakeCaptureGraph(capture));
        ASSERT_TRUE(RenderIntoSink(capture));
        ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
        EXPECT_TRUE(WaitForDeviceLost(capture, 5000));
        EXPECT_TRUE(WaitUntil(2000, [&] { return capture.sink->EndOfStreamSeen(); }));
        // Time for about six more frames, so the exact count of five below would catch any sent
        // after the loss.
        Sleep(200);
        EXPECT_EQ(capture.sink->FrameCount(), 5u);
        EXPECT_FALSE(IsListedAsVideoInput(CLSID_SimulatedPlainDevice));
        capture.StopAndWait();
    }
}

// simcam unplug --no-control while a stream runs, or while it sends nothing: the device
// leaves the list, the graph hears it is lost and no frame comes after; plugged again, it is
// listed again.
TEST_F(PlainDeviceStreamTest, UnpluggingThePlainDeviceEndsItsStreamAsALostDevice) {
    for (const char* fault : {"normal", "none"}) {
        SCOPED_TRACE(fault);
        ASSERT_EQ(SimCam({"fault", "frames", fault}), 0);
        CaptureGraph capture;
        ASSERT_TRUE(MakeCaptureGraph(capture));
        ASSERT_TRUE(RenderIntoSink(capture));
        ASSERT_TRUE(SUCCEEDED(capture.control->Run()));
        const bool streaming = std::string(fault) == "normal";
        // One line serves both cases: with "normal" two frames must come within five seconds, with
        // "none" the short wait must end without them.
        EXPECT_EQ(capture.sink->WaitForFrames(2, streaming ? 5000 : 300), streaming);
        ASSERT_EQ(SimCam({"unplug", "--no-control"}), 0);
        EXPECT_FALSE(IsListedAsVideoInput(CLSID_SimulatedPlainDevice));
        EXPECT_TRUE(WaitForDeviceLost(capture, 3000));
        EXPECT_TRUE(WaitUntil(1000, [&] { return capture.sink->EndOfStreamSeen(); }));
        // The count is taken only after the end of the stream was seen, so frames that were still
        // on their way are not held against the device.
        const size_t count = capture.sink->FrameCount();
        Sleep(300);
        EXPECT_EQ(capture.sink->FrameCount(), count);
        std::string status;
        SimCam({"status"}, &status);
        EXPECT_NE(status.find("plain device plugged 0"), std::string::npos) << status;
        capture.StopAndWait();
        // Plugged in again for the next round, which needs the device in the list to build its
        // graph.
        ASSERT_EQ(SimCam({"plug", "--no-control"}), 0);
        EXPECT_TRUE(IsListedAsVideoInput(CLSID_SimulatedPlainDevice));
    }
    // The Velmora camera stays as it was.
    EXPECT_TRUE(IsListedAsVideoInput(CLSID_SimulatedCamera));
}

} // namespace
