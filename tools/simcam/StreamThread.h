// CSimStreamThread: the push thread of a simulated device's capture pin (the plain video
// device's, the Velmora camera's). From Run to Stop it makes a frame every thirtieth of a
// second, stamps it with the stream time of the graph's clock and hands it to the connected
// input pin; it carries out the stream's faults, ends as a lost device's stream when its device
// is unplugged, and keeps its device's stream report. The camera's frames show the effect it
// was last sent, as its stills do.
#pragma once

#include "tools/simcam/LiveStreamReport.h"
#include "tools/simcam/SimCamFaults.h"
#include "tools/simcam/StreamFormats.h"

#include "framework/ComRef.h"
#include "framework/Handles.h"

#include <dshow.h>

#include <functional>

class CSimPictureControls;
struct IWICImagingFactory;

// What one run streams, and where to.
struct StreamJob {
    CComRef<IPin> receivePin;
    CComRef<IMemInputPin> input;
    CComRef<IMemAllocator> allocator; // committed
    CComRef<IReferenceClock> clock;   // none: the stream time is counted in frames
    REFERENCE_TIME start = 0;
    StreamFormat format;
    SimCamStreamFault faults;
};

// The number in frame's counter: the system's tick count in thirtieths of a second, so that
// another process can tell when a frame was made; never the same for two frames in a row.
uint32_t NextFrameNumber(uint32_t previous, bool first);

class CSimStreamThread {
public:
    // The pictures follow `controls` (none: the neutral picture); `deviceLost` is called on the
    // thread when the device is unplugged or the stream's unplug fault comes due.
    CSimStreamThread(StreamSource source, const CSimPictureControls* controls,
                     std::function<void()> deviceLost);
    ~CSimStreamThread();
    CSimStreamThread(const CSimStreamThread&) = delete;
    CSimStreamThread& operator=(const CSimStreamThread&) = delete;

    bool Start(StreamJob job);
    // Ends the thread and waits for it; the allocator should be decommitted before, so that a
    // wait for a buffer ends too. Nothing is held while waiting.
    void Stop();
    bool IsRunning() const { return m_thread.IsValid(); }

private:
    // How the sending ended: by Stop, by the device going, or by the receiver (a refusal, no
    // buffer) or the image library.
    enum class End { Stopped, Lost, Refused };
    // How a wait ended.
    enum class Wait { Elapsed, Stopped, Unplugged };

    static DWORD WINAPI ThreadMain(void* self);
    void Run();
    End Send(IWICImagingFactory* imaging);
    // False when the stream is to end (a refusal downstream, no buffer).
    bool Deliver(uint32_t frameNumber, bool first, IWICImagingFactory* imaging);
    bool StopAsked(DWORD waitMs) const;
    // Waits for Stop, looking meanwhile whether the device is still there.
    Wait WaitWhilePlugged(DWORD waitMs);
    // Writes the report as it is now: always when `now`, else when the last was written a
    // while ago (a running count is read at a low rate).
    void Report(bool now);

    const StreamSource m_source;
    const CSimPictureControls* m_pControls;
    std::function<void()> m_deviceLost;
    // The thread's own.
    LiveStreamReport m_report;
    DWORD m_lastReportTick = 0;
    StreamJob m_job;
    UniqueHandle m_stopEvent;
    UniqueHandle m_thread;
};
