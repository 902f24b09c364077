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

} // namespace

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
