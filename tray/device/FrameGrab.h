// One frame from a webcam: a capture graph built around the camera's filter for as long as the
// frame takes, in the format asked for, and taken down again.
#pragma once

#include "tray/device/FrameSink.h"

#include <dshow.h>

#include <vector>

// How long a grab may take: the frames skipped while the camera settles its exposure, the time
// after which the next frame is taken however few came before it, and the time after which
// no frame means none will come.
struct GrabLimits {
    unsigned settleFrames = 5;
    DWORD settleMs = 700;
    DWORD timeoutMs = 5000;
};

enum class GrabResult {
    Ok,
    NoGraph,       // the graph's objects cannot be made (COM, memory)
    FormatRefused, // the camera did not take the format asked for
    CannotConnect, // the camera's capture pin does not reach the sink
    CannotRun,     // the graph does not start
    NoFrame,       // no frame within the time
    DeviceLost,    // the camera went away meanwhile
    Cancelled,     // the cancel event was set
};

// Takes one frame from `source` (a capture filter in no graph), in `format` when it is given
// (a type the camera lists; null keeps the camera's current one). Waits at most the limits'
// time, or until `cancel` (may be null) is set; the filter is in no graph afterwards. Calls
// no window: for a thread of its own, in an apartment of its own.
GrabResult GrabFrame(IBaseFilter* source, const AM_MEDIA_TYPE* format, const GrabLimits& limits,
                     HANDLE cancel, GrabbedFrame& frame);

// Whether the filter has an output pin of the capture category.
bool HasCapturePin(IBaseFilter* source);

// The formats the camera's capture pin lists (IAMStreamConfig), in its order; false when the
// filter has no capture pin that lists any.
bool ListCaptureFormats(IBaseFilter* source, std::vector<CMediaTypeCopy>& formats);
