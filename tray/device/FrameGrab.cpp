// A capture graph for one frame: camera, sink, run, wait, stop, take down.
#include "FrameGrab.h"

#include <utility>

namespace {

constexpr wchar_t SOURCE_NAME[] = L"Webcam Video Capture";
constexpr wchar_t SINK_NAME[] = L"Frame Sink";

// The filters of a graph, taken out again on every road.
class GraphFilters {
public:
    explicit GraphFilters(IGraphBuilder* graph) : m_graph(graph) {}
    ~GraphFilters() {
        for (IBaseFilter* filter : {m_sink, m_source})
            if (filter)
                m_graph->RemoveFilter(filter);
    }
    GraphFilters(const GraphFilters&) = delete;
    GraphFilters& operator=(const GraphFilters&) = delete;

    HRESULT AddSource(IBaseFilter* source) { return Add(source, SOURCE_NAME, m_source); }
    HRESULT AddSink(IBaseFilter* sink) { return Add(sink, SINK_NAME, m_sink); }

private:
    HRESULT Add(IBaseFilter* filter, const wchar_t* name, IBaseFilter*& slot) {
        const HRESULT result = m_graph->AddFilter(filter, name);
        if (SUCCEEDED(result))
            slot = filter;
        return result;
    }

    IGraphBuilder* m_graph;
    IBaseFilter* m_source = nullptr; // the graph holds its own references while they are in
    IBaseFilter* m_sink = nullptr;
};

// Whether the graph's events say the camera went away; the other events are let go.
bool DeviceLostAmong(IMediaEvent* events) {
    long code = 0;
    LONG_PTR first = 0, second = 0;
    bool lost = false;
    while (events->GetEvent(&code, &first, &second, 0) == S_OK) {
        if (code == EC_DEVICE_LOST)
            lost = true;
        events->FreeEventParams(code, first, second);
    }
    return lost;
}

// The filter's output pin of the capture category.
CComRef<IPin> CapturePin(IBaseFilter* source) {
    CComRef<IEnumPins> pins;
    if (FAILED(source->EnumPins(pins.Receive())))
        return CComRef<IPin>();
    CComRef<IPin> pin;
    while (pins->Next(1, pin.Receive(), nullptr) == S_OK) {
        PIN_DIRECTION direction = PINDIR_INPUT;
        if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT)
            continue;
        CComRef<IKsPropertySet> properties;
        GUID category = GUID_NULL;
        DWORD returned = 0;
        if (SUCCEEDED(pin.QueryInto(IID_IKsPropertySet, properties)) &&
            SUCCEEDED(properties->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0,
                                      &category, sizeof category, &returned)) &&
            returned == sizeof category && category == PIN_CATEGORY_CAPTURE)
            return pin;
    }
    return CComRef<IPin>();
}

} // namespace

bool HasCapturePin(IBaseFilter* source) { return source && CapturePin(source).IsValid(); }

bool ListCaptureFormats(IBaseFilter* source, std::vector<CMediaTypeCopy>& formats) {
    formats.clear();
    if (!source)
        return false;
    CComRef<IPin> pin = CapturePin(source);
    CComRef<IAMStreamConfig> config;
    int count = 0, size = 0;
    if (!pin.IsValid() || FAILED(pin.QueryInto(IID_IAMStreamConfig, config)) ||
        FAILED(config->GetNumberOfCapabilities(&count, &size)) || count <= 0 || size <= 0)
        return false;
    std::vector<BYTE> caps(static_cast<size_t>(size));
    for (int index = 0; index < count; ++index) {
        UniqueTaskMemory<AM_MEDIA_TYPE> type;
        if (config->GetStreamCaps(index, type.Receive(), caps.data()) != S_OK || !type.IsValid())
            continue;
        CMediaTypeCopy copy;
        const bool copied = copy.Assign(*type.Get());
        UniqueTaskMemory<BYTE> format(type.Get()->pbFormat);
        CComRef<IUnknown> unknown = CComRef<IUnknown>::Adopt(type.Get()->pUnk);
        if (copied && IsGrabbableVideoType(copy.Get()))
            formats.push_back(copy);
    }
    return !formats.empty();
}

GrabResult GrabFrame(IBaseFilter* source, const AM_MEDIA_TYPE* format, const GrabLimits& limits,
                     HANDLE cancel, GrabbedFrame& frame) {
    if (!source)
        return GrabResult::NoGraph;
    CComRef<IGraphBuilder> graph;
    CComRef<ICaptureGraphBuilder2> builder;
    if (FAILED(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IGraphBuilder, graph.ReceiveVoid())) ||
        FAILED(::CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICaptureGraphBuilder2, builder.ReceiveVoid())) ||
        FAILED(builder->SetFiltergraph(graph.Get())))
        return GrabResult::NoGraph;
    CComRef<CFrameSink> sink = CFrameSink::Create();
    CComRef<IMediaControl> control;
    CComRef<IMediaEvent> events;
    if (!sink.IsValid() || FAILED(graph.QueryInto(IID_IMediaControl, control)) ||
        FAILED(graph.QueryInto(IID_IMediaEvent, events)))
        return GrabResult::NoGraph;

    GraphFilters filters(graph.Get());
    if (FAILED(filters.AddSource(source)) || FAILED(filters.AddSink(sink.Get())))
        return GrabResult::NoGraph;
    if (format) {
        CComRef<IAMStreamConfig> config;
        if (FAILED(builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, source,
                                          IID_IAMStreamConfig, config.ReceiveVoid())) ||
            FAILED(config->SetFormat(const_cast<AM_MEDIA_TYPE*>(format))))
            return GrabResult::FormatRefused;
    }
    if (FAILED(builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, source, nullptr,
                                     sink.Get())))
        return GrabResult::CannotConnect;

    sink->Want(limits.settleFrames, limits.settleMs);
    HANDLE eventHandle = nullptr;
    events->GetEventHandle(reinterpret_cast<OAEVENT*>(&eventHandle));
    if (FAILED(control->Run())) {
        control->Stop();
        return GrabResult::CannotRun;
    }
    GrabResult result = GrabResult::NoFrame;
    const DWORD started = ::GetTickCount();
    for (;;) {
        HANDLE waits[3] = {sink->FrameKept(), nullptr, nullptr};
        DWORD count = 1;
        if (eventHandle)
            waits[count++] = eventHandle;
        const DWORD cancelIndex = count;
        if (cancel)
            waits[count++] = cancel;
        const DWORD spent = ::GetTickCount() - started;
        if (spent >= limits.timeoutMs)
            break;
        const DWORD woken = ::WaitForMultipleObjects(count, waits, FALSE, limits.timeoutMs - spent);
        if (woken == WAIT_OBJECT_0) {
            result = sink->TakeFrame(frame) ? GrabResult::Ok : GrabResult::NoFrame;
            break;
        }
        if (cancel && woken == WAIT_OBJECT_0 + cancelIndex) {
            result = GrabResult::Cancelled;
            break;
        }
        if (eventHandle && woken == WAIT_OBJECT_0 + 1) {
            if (DeviceLostAmong(events.Get())) {
                result = GrabResult::DeviceLost;
                break;
            }
            continue;
        }
        if (woken != WAIT_TIMEOUT)
            break; // a handle that cannot be waited on: no frame
    }
    control->Stop();
    // A frame kept while the loop was leaving still counts.
    if (result == GrabResult::NoFrame && sink->TakeFrame(frame))
        result = GrabResult::Ok;
    return result;
}
