// A simulated device's push thread: making, stamping and delivering its frames, and its report.
#include "StreamThread.h"

#include "tools/simcam/FrameMaker.h"
#include "tools/simcam/SimCamStore.h"
#include "tools/simcam/StreamMediaType.h"
#include "tools/simcam/TestPattern.h"
#include "tools/simcam/VideoProcAmp.h"

#include <wincodec.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// How often a stream that sends nothing looks whether its device is still there.
constexpr DWORD UNPLUG_CHECK_MS = 100;
// How often a running stream's frame count is written.
constexpr DWORD REPORT_INTERVAL_MS = 100;

// UTC in 100 ns units since 1601. The high half is widened to 64 bits before the shift, otherwise
// its bits would be lost.
uint64_t FileTimeNow() {
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    return static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
}

// Gives CoInitializeEx the one-argument shape that ComApartment is constructed with, with the
// multithreaded model fixed.
HRESULT WINAPI InitializeFreeThreaded(LPVOID) {
    return CoInitializeEx(nullptr, COINIT_MULTITHREADED);
}

// The picture as a JPEG stream through the image library's encoder.
bool EncodeJpeg(IWICImagingFactory* imaging, const PixelBuffer& picture,
                std::vector<uint8_t>& jpeg) {
    // Rows are packed without padding: 640 pixels take 1920 bytes, and 640 x 480 takes 921600.
    const UINT stride = picture.Width() * 3u;
    std::vector<uint8_t> bgr(static_cast<size_t>(stride) * picture.Height());
    WriteBgrRows(picture, bgr.data(), stride);
    // Room for the largest stream a picture can give at the encoder's quality.
    jpeg.resize(bgr.size() + 4096);
    // This stream writes straight into the memory of `jpeg` and cannot grow it. The vector must
    // therefore not be resized until the encoder has committed.
    CComRef<IWICStream> stream;
    CComRef<IWICBitmapEncoder> encoder;
    CComRef<IWICBitmapFrameEncode> frame;
    CComRef<IPropertyBag2> options;
    if (FAILED(imaging->CreateStream(stream.Receive())) ||
        FAILED(stream->InitializeFromMemory(jpeg.data(), static_cast<DWORD>(jpeg.size()))) ||
        FAILED(imaging->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Receive())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Receive(), options.Receive())) ||
        FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(picture.Width(), picture.Height())))
        return false;
    // SetPixelFormat may put the nearest format it supports in this variable. The rows are 24 bit
    // BGR, so any other answer is a failure rather than a picture with wrong colours.
    WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat24bppBGR;
    if (FAILED(frame->SetPixelFormat(&pixelFormat)) ||
        !IsEqualGUID(pixelFormat, GUID_WICPixelFormat24bppBGR) ||
        FAILED(frame->WritePixels(picture.Height(), stride, static_cast<UINT>(bgr.size()),
                                  bgr.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return false;
    // Moving by zero from the current position returns that position, which after the commits is
    // the number of bytes written. The spare room is then cut off.
    ULARGE_INTEGER end = {};
    LARGE_INTEGER none = {};
    if (FAILED(stream->Seek(none, STREAM_SEEK_CUR, &end)))
        return false;
    jpeg.resize(static_cast<size_t>(end.QuadPart));
    return true;
}

} // namespace

uint32_t NextFrameNumber(uint32_t previous, bool first) {
    // Milliseconds to thirtieths: tick 10000 gives 300. The product is made in 64 bits, as three
    // times the tick count can exceed 32.
    const uint32_t now = static_cast<uint32_t>(static_cast<uint64_t>(GetTickCount()) * 3 / 100);
    // Two frames within one thirtieth still differ: after 300, tick 10020 gives 300 again, so 301
    // is used. If the tick count wraps to zero, the numbers go on from the previous one.
    return first || now > previous ? now : previous + 1;
}

// The stop event is manual-reset, so once set it stays set for every later StopAsked until Start
// resets it.
CSimStreamThread::CSimStreamThread(StreamSource source, const CSimPictureControls* controls,
                                   std::function<void()> deviceLost)
    : m_source(source), m_pControls(controls), m_deviceLost(std::move(deviceLost)),
      m_stopEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

// The thread works on this object's members, so it has to be over before they go.
CSimStreamThread::~CSimStreamThread() {
    Stop();
}

bool CSimStreamThread::Start(StreamJob job) {
    if (IsRunning() || !m_stopEvent.IsValid())
        return false;
    // The job is in place before the thread exists, so the thread reads it without a lock. The
    // event is reset because the previous Stop left it set, which would end the new run at its
    // first wait.
    m_job = std::move(job);
    ResetEvent(m_stopEvent.Get());
    m_thread.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!m_thread.IsValid()) {
        m_job = StreamJob();
        return false;
    }
    return true;
}

void CSimStreamThread::Stop() {
    if (!IsRunning())
        return;
    SetEvent(m_stopEvent.Get());
    // Must not be reached from the stream thread, which would wait for itself; `deviceLost` runs
    // on that thread, so it must not call Stop.
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
    // Only now is nobody using the job, so its references to the pin, allocator and clock can be
    // dropped.
    m_job = StreamJob();
}

DWORD WINAPI CSimStreamThread::ThreadMain(void* self) {
    static_cast<CSimStreamThread*>(self)->Run();
    return 0;
}

bool CSimStreamThread::StopAsked(DWORD waitMs) const {
    return WaitForSingleObject(m_stopEvent.Get(), waitMs) == WAIT_OBJECT_0;
}

CSimStreamThread::Wait CSimStreamThread::WaitWhilePlugged(DWORD waitMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps. A wait of 250 ms is cut into
        // slices of about 100, 100 and 50 ms, with a look at the device after each; a wait of 0
        // returns Elapsed at once.
        const DWORD elapsed = GetTickCount() - start;
        if (waitMs != INFINITE && elapsed >= waitMs)
            return Wait::Elapsed;
        const DWORD left = waitMs == INFINITE ? INFINITE : waitMs - elapsed;
        if (StopAsked(left < UNPLUG_CHECK_MS ? left : UNPLUG_CHECK_MS))
            return Wait::Stopped;
        if (IsStreamSourceUnplugged(m_source))
            return Wait::Unplugged;
    }
}

void CSimStreamThread::Report(bool now) {
    const DWORD tick = GetTickCount();
    if (!now && tick - m_lastReportTick < REPORT_INTERVAL_MS)
        return;
    m_lastReportTick = tick;
    SaveLiveStreamReport(m_source, m_report);
}

void CSimStreamThread::Run() {
    // Declared before the image factory, so that the factory is released before COM is closed on
    // this thread.
    const ComApartment com(InitializeFreeThreaded, CoUninitialize);
    m_report = LiveStreamReport();
    m_report.running = true;
    m_report.processId = GetCurrentProcessId();
    m_report.startedAt = FileTimeNow();
    Report(true);
    CComRef<IWICImagingFactory> imaging;
    // Only the MJPG format needs the image library; for others Send gets a null factory. If it
    // cannot be created, the run ends as refused with no frame sent.
    const End end =
        m_job.format.kind == StreamKind::Mjpg &&
                FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory, imaging.ReceiveVoid()))
            ? End::Refused
            : Send(imaging.Get());
    // Stopped in the report before the graph hears of a loss.
    m_report.running = false;
    m_report.stoppedAt = FileTimeNow();
    Report(true);
    if (end == End::Lost) {
        // The receiver has had its last frame when the graph hears of the loss.
        m_job.receivePin->EndOfStream();
        m_deviceLost();
    }
    // After a loss or refusal the thread stays until Stop is called, so IsRunning() remains true
    // and the job is still released in Stop.
    if (end != End::Stopped)
        StopAsked(INFINITE);
}

CSimStreamThread::End CSimStreamThread::Send(IWICImagingFactory* imaging) {
    const SimCamStreamFault& faults = m_job.faults;
    const auto ended = [](Wait wait) { return wait == Wait::Stopped ? End::Stopped : End::Lost; };
    if (faults.noFrames)
        return ended(WaitWhilePlugged(INFINITE));
    if (faults.firstFrameDelayMs) {
        const Wait wait = WaitWhilePlugged(faults.firstFrameDelayMs);
        if (wait != Wait::Elapsed)
            return ended(wait);
    }
    // Taken after the first frame's delay, so the delay does not count as lateness to be caught
    // up.
    const DWORD firstTick = GetTickCount();
    uint32_t frameNumber = 0;
    for (uint32_t sent = 0;; ++sent) {
        // A negative count turns the fault off, 0 loses the device before the first frame, and 5
        // lets five frames out.
        if ((faults.unplugAfterFrames >= 0 &&
             sent >= static_cast<uint32_t>(faults.unplugAfterFrames)) ||
            IsStreamSourceUnplugged(m_source))
            return End::Lost;
        frameNumber = NextFrameNumber(frameNumber, sent == 0);
        if (!Deliver(frameNumber, sent == 0, imaging))
            return End::Refused;
        m_report.framesSent = sent + 1;
        Report(false);
        // Due times are counted from the first frame: 33, 66, 100 ms and so on, so rounding does
        // not add up. A late frame waits 0 ms, which still checks for Stop, and the following ones
        // catch up.
        const DWORD due = static_cast<DWORD>((sent + 1) * 1000ull / 30);
        const DWORD elapsed = GetTickCount() - firstTick;
        if (StopAsked(elapsed < due ? due - elapsed : 0))
            return End::Stopped;
    }
}

bool CSimStreamThread::Deliver(uint32_t frameNumber, bool first, IWICImagingFactory* imaging) {
    const StreamFormat& format = m_job.format;
    PixelBuffer picture;
    // Read for each frame, so a changed control shows in the next picture.
    const PictureControls controls = m_pControls ? m_pControls->Current() : PictureControls();
    if (!RenderStreamPicture(format.width, format.height, frameNumber, controls, picture))
        return false;
    // The Velmora camera applies its effects itself: once it has received a code, its picture
    // shows it as its stills do (the counter stays readable over it).
    if (m_source == StreamSource::Camera) {
        SimCamSettings settings;
        LoadSimCamSettings(settings);
        if (settings.effect != 0) {
            DrawEffectMarks(picture, settings.effect);
            // The effect's band covers the lower third of the picture, so the counter is drawn
            // again on top.
            DrawFrameCounter(picture, frameNumber);
        }
    }
    CComRef<IMediaSample> sample;
    // Blocks while the receiver holds all the buffers and fails once the allocator is decommitted,
    // which is how Stop gets past this wait. Releasing the sample returns its buffer.
    if (FAILED(m_job.allocator->GetBuffer(sample.Receive(), nullptr, nullptr, 0)))
        return false;
    BYTE* buffer = nullptr;
    const long room = sample->GetSize();
    if (FAILED(sample->GetPointer(&buffer)) || room < 0)
        return false;
    long length = 0;
    if (format.kind == StreamKind::Mjpg) {
        std::vector<uint8_t> jpeg;
        if (!EncodeJpeg(imaging, picture, jpeg))
            return false;
        // Done before the size check, so that the length that counts is the one actually sent.
        if (m_job.faults.mjpgWithoutTables)
            StripJpegHuffmanTables(jpeg);
        if (jpeg.size() > static_cast<size_t>(room))
            return false;
        std::memcpy(buffer, jpeg.data(), jpeg.size());
        length = static_cast<long>(jpeg.size());
    } else {
        if (!WriteStreamFrame(format, picture, buffer, static_cast<size_t>(room)))
            return false;
        length = static_cast<long>(StreamFrameBytes(format));
    }
    REFERENCE_TIME now = 0;
    REFERENCE_TIME start = 0;
    // Stream time is the clock's time less the start of the run: 50,000,000 less 20,000,000 gives
    // 3 seconds, and the frame ends 333,333 units later.
    if (m_job.clock.IsValid() && SUCCEEDED(m_job.clock->GetTime(&now)))
        start = now - m_job.start;
    REFERENCE_TIME stop = start + STREAM_FRAME_TIME;
    sample->SetActualDataLength(length);
    sample->SetTime(&start, &stop);
    // Every frame is complete in itself, so decoding can begin at any of them. Only the first is
    // marked as a break in the stream.
    sample->SetSyncPoint(TRUE);
    sample->SetDiscontinuity(first ? TRUE : FALSE);
    sample->SetPreroll(FALSE);
    // Nothing of ours is held here: the receiver may take as long as it likes, or stop us.
    const HRESULT hr = m_job.input->Receive(sample.Get());
    // S_FALSE means that the receiver wants no more samples, so it ends the sending just as an
    // error does.
    return hr == S_OK;
}
