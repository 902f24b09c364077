// CSimLiveStream: the live stream of a simulated device, the part that the plain video device's
// filter and the Velmora camera's (when it has a capture pin) share: the capture pin, its push
// thread, the filter's Stop, Pause and Run as a live source takes them, and the device lost
// when its stream ends so. It lives inside its filter and shares the filter's lifetime.
#pragma once

#include "tools/simcam/LiveStreamReport.h"
#include "tools/simcam/SimFilter.h"
#include "tools/simcam/StreamPin.h"
#include "tools/simcam/StreamThread.h"

#include "framework/Handles.h"

#include <dshow.h>

class CSimPictureControls;

class CSimLiveStream {
public:
    // `filter` is the owner's state (its lock, state, clock and graph); the pictures follow
    // `controls` (none: the neutral picture).
    CSimLiveStream(IBaseFilter& owner, CSimFilterState& filter, StreamSource source,
                   const CSimPictureControls* controls);
    // The stream ends first.
    ~CSimLiveStream();
    CSimLiveStream(const CSimLiveStream&) = delete;
    CSimLiveStream& operator=(const CSimLiveStream&) = delete;

    CSimStreamPin& Pin() { return m_pin; }

    // The filter's IMediaFilter calls.
    HRESULT Stop();
    // Paused, a live source sends nothing; its buffers are ready for Run.
    HRESULT Pause();
    HRESULT Run(REFERENCE_TIME start);
    // A live source cannot show a frame while paused: VFW_S_CANT_CUE then.
    HRESULT GetState(FILTER_STATE* state);
    // The frame time while running; VFW_E_NOT_CONNECTED otherwise.
    HRESULT CurrentFrameTime(LONGLONG* rate);

private:
    bool IsStopped();
    // Ends the stream thread; the filter's lock must not be held.
    void EndStreaming();
    // On the stream thread: the device leaves the list and the graph hears it is lost.
    void DeviceLost();

    IBaseFilter& m_owner;
    CSimFilterState& m_filter;
    const StreamSource m_source;
    CSimStreamPin m_pin;
    CSimStreamThread m_thread;
    // One state change at a time, held across the thread's start and end (never by the thread).
    CCriticalSection m_stateChange;
};
