// CSimStreamThread: the plain video device's push thread. From Run to Stop it makes a frame
// every thirtieth of a second, stamps it with the stream time of the graph's clock and hands it
// to the connected input pin; it carries out the stream's faults, and ends as a lost device's
// stream when the device is unplugged.
#pragma once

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
    // `deviceLost` is called on the thread when the stream's unplug fault comes due.
    CSimStreamThread(CSimPictureControls& controls, std::function<void()> deviceLost);
    ~CSimStreamThread();
    CSimStreamThread(const CSimStreamThread&) = delete;
    CSimStreamThread& operator=(const CSimStreamThread&) = delete;

    bool Start(StreamJob job);
    // Ends the thread and waits for it; the allocator should be decommitted before, so that a
    // wait for a buffer ends too. Nothing is held while waiting.
    void Stop();
    bool IsRunning() const { return m_thread.IsValid(); }

private:
    static DWORD WINAPI ThreadMain(void* self);
    void Run();
    // False when the stream is to end (a refusal downstream, no buffer).
    bool Deliver(uint32_t frameNumber, bool first, IWICImagingFactory* imaging);
    bool StopAsked(DWORD waitMs) const;
    // True when the thread is to end: Stop, or the device unplugged meanwhile (the stream then
    // ended as a lost device's).
    bool WaitWhilePlugged(DWORD waitMs);
    // The receiver hears that the stream ended, the graph that the device is lost; then waits
    // for Stop.
    void EndAsLost();

    CSimPictureControls& m_controls;
    std::function<void()> m_deviceLost;
    StreamJob m_job;
    UniqueHandle m_stopEvent;
    UniqueHandle m_thread;
};
