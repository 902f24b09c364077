// CLiveStream: a camera's capture pin running into a preview sink for as long as a window
// shows it. A filter in no graph gets a graph of its own; the Velmora camera's filter, which
// lives in the capture device's private graph, streams in that graph when asked to, and the
// graph gets back exactly what it had when the stream stops.
#pragma once

#include "tray/device/PreviewSink.h"

#include <dshow.h>

enum class LiveStreamResult {
    Ok,
    NoGraph,       // the graph's objects cannot be made (COM, memory)
    FormatRefused, // the camera did not take the format asked for
    CannotConnect, // the camera has no capture pin that reaches the sink
    CannotRun,     // the graph does not start
};

class CLiveStream {
public:
    CLiveStream() = default;
    // Stops a stream still running.
    ~CLiveStream();
    CLiveStream(const CLiveStream&) = delete;
    CLiveStream& operator=(const CLiveStream&) = delete;

    // Runs `source`'s capture pin, in `format` when one is given (a type the camera lists;
    // null keeps its current one), into a sink that tells `window` of each frame with
    // `frameMessage`; the graph's events come to `window` as `eventMessage`. With
    // `inItsGraph` the filter streams in the graph it is in; without, it must be in none (a
    // filter another graph has, a snapshot's, is refused: NoGraph). What a stream running
    // already had is stopped first. On failure nothing is left running or changed.
    LiveStreamResult Start(IBaseFilter* source, bool inItsGraph, const AM_MEDIA_TYPE* format,
                           HWND window, UINT frameMessage, UINT eventMessage);
    // Stops the stream and takes out what Start added; nothing when none runs.
    void Stop();
    bool IsRunning() const { return m_sink.IsValid(); }

    // The latest frame, as the sink keeps it; false when none is new or nothing runs.
    bool TakeFrame(GrabbedFrame& frame);
    unsigned FramesSeen();
    // Whether the graph's events since the last call say the camera went away; the other
    // events are let go.
    bool DeviceLost();

private:
    CComRef<IGraphBuilder> m_graph;
    CComRef<IMediaControl> m_control;
    CComRef<IMediaEventEx> m_events;
    CComRef<IBaseFilter> m_source; // only when the graph is the stream's own
    CComRef<CPreviewSink> m_sink;
};
