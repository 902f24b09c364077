// A live preview's graph: the camera's capture pin into the preview sink, run and taken down.
#include "LiveStream.h"

namespace {

constexpr wchar_t SOURCE_NAME[] = L"Webcam Video Capture";
constexpr wchar_t SINK_NAME[] = L"Preview Sink";

// The graph a filter is in, or none.
CComRef<IFilterGraph> GraphOf(IBaseFilter* filter) {
    FILTER_INFO info = {};
    if (FAILED(filter->QueryFilterInfo(&info)))
        return CComRef<IFilterGraph>();
    return CComRef<IFilterGraph>::Adopt(info.pGraph);
}

} // namespace

CLiveStream::~CLiveStream() { Stop(); }

LiveStreamResult CLiveStream::Start(IBaseFilter* source, bool inItsGraph,
                                    const AM_MEDIA_TYPE* format, HWND window, UINT frameMessage,
                                    UINT eventMessage) {
    Stop();
    if (!source)
        return LiveStreamResult::NoGraph;
    CComRef<IGraphBuilder> graph;
    bool ownGraph = false;
    CComRef<IFilterGraph> existing = GraphOf(source);
    if (existing.IsValid() != inItsGraph)
        return LiveStreamResult::NoGraph;
    if (inItsGraph) {
        if (FAILED(existing.QueryInto(IID_IGraphBuilder, graph)))
            return LiveStreamResult::NoGraph;
    } else {
        if (FAILED(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IGraphBuilder, graph.ReceiveVoid())))
            return LiveStreamResult::NoGraph;
        ownGraph = true;
    }
    CComRef<ICaptureGraphBuilder2> builder;
    CComRef<IMediaControl> control;
    CComRef<IMediaEventEx> events;
    CComRef<CPreviewSink> sink = CPreviewSink::Create(window, frameMessage);
    if (FAILED(::CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICaptureGraphBuilder2, builder.ReceiveVoid())) ||
        FAILED(builder->SetFiltergraph(graph.Get())) || !sink.IsValid() ||
        FAILED(graph.QueryInto(IID_IMediaControl, control)) ||
        FAILED(graph.QueryInto(IID_IMediaEventEx, events)))
        return LiveStreamResult::NoGraph;

    // From here on every failure takes out what was added.
    m_graph = graph;
    m_control = control;
    m_events = events;
    if (ownGraph) {
        if (FAILED(graph->AddFilter(source, SOURCE_NAME))) {
            Stop();
            return LiveStreamResult::NoGraph;
        }
        m_source = CComRef<IBaseFilter>::Share(source);
    }
    if (FAILED(graph->AddFilter(sink.Get(), SINK_NAME))) {
        Stop();
        return LiveStreamResult::NoGraph;
    }
    m_sink = sink;
    if (format) {
        CComRef<IAMStreamConfig> config;
        if (FAILED(builder->FindInterface(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, source,
                                          IID_IAMStreamConfig, config.ReceiveVoid())) ||
            FAILED(config->SetFormat(const_cast<AM_MEDIA_TYPE*>(format)))) {
            Stop();
            return LiveStreamResult::FormatRefused;
        }
    }
    if (FAILED(builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Video, source, nullptr,
                                     sink.Get()))) {
        Stop();
        return LiveStreamResult::CannotConnect;
    }
    events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), static_cast<long>(eventMessage), 0);
    if (FAILED(control->Run())) {
        Stop();
        return LiveStreamResult::CannotRun;
    }
    return LiveStreamResult::Ok;
}

void CLiveStream::Stop() {
    if (!m_graph.IsValid())
        return;
    if (m_sink.IsValid())
        m_sink->StopTelling();
    if (m_events.IsValid())
        m_events->SetNotifyWindow(0, 0, 0);
    if (m_control.IsValid())
        m_control->Stop();
    // Taking the sink out disconnects the capture pin from it; a graph of its own takes the
    // camera out too, so the filter is in no graph again.
    if (m_sink.IsValid())
        m_graph->RemoveFilter(m_sink.Get());
    if (m_source.IsValid())
        m_graph->RemoveFilter(m_source.Get());
    m_sink.Reset();
    m_source.Reset();
    m_events.Reset();
    m_control.Reset();
    m_graph.Reset();
}

bool CLiveStream::TakeFrame(GrabbedFrame& frame) {
    return m_sink.IsValid() && m_sink->TakeFrame(frame);
}

unsigned CLiveStream::FramesSeen() { return m_sink.IsValid() ? m_sink->FramesSeen() : 0; }

bool CLiveStream::DeviceLost() {
    if (!m_events.IsValid())
        return false;
    long code = 0;
    LONG_PTR first = 0, second = 0;
    bool lost = false;
    while (m_events->GetEvent(&code, &first, &second, 0) == S_OK) {
        if (code == EC_DEVICE_LOST)
            lost = true;
        m_events->FreeEventParams(code, first, second);
    }
    return lost;
}
