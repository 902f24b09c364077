// Capture graphs for tests: the plain device found as a program finds it, rendered into a
// capture sink, its formats chosen and its frames' counters read back.
#include "CaptureGraph.h"

#include "tools/simcam/FrameMaker.h"

#include <wincodec.h>

#include <cwchar>

// Finds a video input device through the system enumerator, puts it into a DirectShow graph and
// renders its capture pin into a test sink, then reads back the counters drawn in the captured
// frames. The CaptureGraph passed along is the shared state: MakeCaptureGraph fills in the graph,
// builder and source that RenderIntoSink needs, so it has to succeed first. Frames taken from the
// sink go to ReadCounter, which decodes MJPG through the imaging component and hands other kinds
// on as raw bytes. COM must be running on the calling thread.
CComRef<IBaseFilter> BindListedDevice(const wchar_t* friendlyName) {
    CComRef<ICreateDevEnum> devices;
    CComRef<IEnumMoniker> monikers;
    // An empty category yields S_FALSE and no enumerator. That is a success code, so the result is
    // compared with S_OK instead of being tested with FAILED.
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICreateDevEnum, devices.ReceiveVoid())) ||
        devices->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Receive(), 0) !=
            S_OK)
        return {};
    CComRef<IMoniker> moniker;
    while (monikers->Next(1, moniker.Receive(), nullptr) == S_OK) {
        CComRef<IPropertyBag> bag;
        ScopedVariant name;
        // The variant's type is checked before its string is read. The comparison is exact, case
        // included, and the first device of that name wins.
        if (SUCCEEDED(
                moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid())) &&
            SUCCEEDED(bag->Read(L"FriendlyName", name.Get(), nullptr)) &&
            name.Get()->vt == VT_BSTR && wcscmp(name.Get()->bstrVal, friendlyName) == 0) {
            CComRef<IBaseFilter> filter;
            // When the filter cannot be created, the result is an empty reference, which
            // MakeCaptureGraph reports as a device that is not listed.
            moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid());
            return filter;
        }
        moniker.Reset();
    }
    return {};
}

::testing::AssertionResult MakeCaptureGraph(CaptureGraph& capture, const wchar_t* friendlyName) {
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                capture.graph.ReceiveVoid())) ||
        FAILED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ICaptureGraphBuilder2, capture.builder.ReceiveVoid())) ||
        FAILED(capture.builder->SetFiltergraph(capture.graph.Get())))
        return ::testing::AssertionFailure() << "no graph";
    capture.source = BindListedDevice(friendlyName ? friendlyName : L"Video Device (simulated)");
    if (!capture.source.IsValid())
        return ::testing::AssertionFailure() << "the device is not listed";
    if (FAILED(capture.graph->AddFilter(capture.source.Get(), L"Source")))
        return ::testing::AssertionFailure() << "AddFilter";
    // Two more interfaces of the same graph object: control serves StopAndWait, and events serves
    // WaitForDeviceLost.
    capture.graph.QueryInto(IID_IMediaControl, capture.control);
    capture.graph.QueryInto(IID_IMediaEventEx, capture.events);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RenderIntoSink(CaptureGraph& capture) {
    // The sink must be in the graph before RenderStream can connect to it. Naming it as the target
    // keeps the builder from adding a default renderer. The first failure stays in hr, so the code
    // in the message may also be that of AddFilter.
    capture.sink = CCaptureSink::Create();
    HRESULT hr = capture.graph->AddFilter(capture.sink.Get(), L"Sink");
    if (SUCCEEDED(hr))
        hr = capture.builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video,
                                           capture.source.Get(), nullptr, capture.sink.Get());
    if (FAILED(hr))
        return ::testing::AssertionFailure() << "RenderStream 0x" << std::hex << hr;
    return ::testing::AssertionSuccess();
}

// Walks the capabilities in index order and passes the first matching media type back to the
// device unchanged, so fields that are not compared, such as the frame interval, keep the device's
// own values.
HRESULT SetStreamFormat(IAMStreamConfig& config, const StreamFormat& format) {
    int count = 0;
    int size = 0;
    // GetStreamCaps writes a structure of this size into caps, so any other size would not fit the
    // buffer it is given.
    if (FAILED(config.GetNumberOfCapabilities(&count, &size)) ||
        size != sizeof(VIDEO_STREAM_CONFIG_CAPS))
        return E_FAIL;
    for (int i = 0; i < count; ++i) {
        VIDEO_STREAM_CONFIG_CAPS caps = {};
        AM_MEDIA_TYPE* type = nullptr;
        if (config.GetStreamCaps(i, &type, reinterpret_cast<BYTE*>(&caps)) != S_OK)
            return E_FAIL;
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
        // The height is compared with its sign: a type that gives 480 rows as -480 (top row first)
        // does not match a height of 480.
        const bool match = info->bmiHeader.biWidth == format.width &&
                           info->bmiHeader.biHeight == format.height &&
                           info->bmiHeader.biCompression == StreamCompression(format) &&
                           caps.InputSize.cx == format.width;
        HRESULT hr = S_FALSE;
        if (match)
            hr = config.SetFormat(type);
        // The caller owns both the type and its format block, so they are freed on each pass,
        // matched or not, before the result in hr is returned.
        CoTaskMemFree(type->pbFormat);
        CoTaskMemFree(type);
        if (match)
            return hr;
    }
    return E_INVALIDARG;
}

bool ReadJpegCounter(const std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height,
                     uint32_t& counter) {
    CComRef<IWICImagingFactory> imaging;
    CComRef<IWICStream> stream;
    CComRef<IWICBitmapDecoder> decoder;
    CComRef<IWICBitmapFrameDecode> frame;
    CComRef<IWICBitmapSource> bgr;
    // The stream reads straight from the vector's memory without copying it, so jpeg must stay
    // unchanged until decoding is over. The conversion gives three bytes a pixel whatever format
    // the decoder delivers.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, imaging.ReceiveVoid())) ||
        FAILED(imaging->CreateStream(stream.Receive())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(jpeg.data()),
                                            static_cast<DWORD>(jpeg.size()))) ||
        FAILED(imaging->CreateDecoderFromStream(
            stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Receive())) ||
        FAILED(decoder->GetFrame(0, frame.Receive())) ||
        FAILED(WICConvertBitmapSource(GUID_WICPixelFormat24bppBGR, frame.Get(), bgr.Receive())))
        return false;
    UINT w = 0;
    UINT h = 0;
    bgr->GetSize(&w, &h);
    // The counter is looked up by positions that follow from the expected width, so a picture of
    // another size is refused before any pixel is read.
    if (w != width || h != height)
        return false;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
    if (FAILED(bgr->CopyPixels(nullptr, w * 3, static_cast<UINT>(pixels.size()), pixels.data())))
        return false;
    return ReadFrameCounter(
        width,
        [&](int x, int y) {
            // Rows are packed without padding: at a width of 640, pixel x = 2, y = 1 starts at
            // byte (640 + 2) * 3 = 1926. The bytes lie as blue, green, red and are passed on in
            // reverse.
            const uint8_t* at = &pixels[(static_cast<size_t>(y) * w + x) * 3];
            return PixelLuma(MakePixel(at[2], at[1], at[0]));
        },
        counter);
}

bool ReadCounter(const StreamFormat& format, const CapturedFrame& frame, uint32_t& counter) {
    if (format.kind == StreamKind::Mjpg)
        return ReadJpegCounter(frame.bytes, format.width, format.height, counter);
    return ReadFrameCounterFromFrame(format, frame.bytes.data(), frame.bytes.size(), counter);
}

bool WaitForDeviceLost(const CaptureGraph& capture, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32. Each GetEvent waits up to 100 ms, so the whole wait can run over by about that
    // much; a timeout of 0 looks at no event.
    while (GetTickCount() - start < timeoutMs) {
        long code = 0;
        LONG_PTR first = 0;
        LONG_PTR second = 0;
        if (capture.events->GetEvent(&code, &first, &second, 100) != S_OK)
            continue;
        // A second parameter of 0 means the device was removed; 1 means it is back. The answer is
        // taken before the parameters are freed, which each fetched event needs. Other events are
        // used up here and lost to later readers.
        const bool lost = code == EC_DEVICE_LOST && second == 0;
        capture.events->FreeEventParams(code, first, second);
        if (lost)
            return true;
    }
    return false;
}
