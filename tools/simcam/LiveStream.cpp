// A simulated device's live stream: the filter's states, and the stream's start and end.
#include "LiveStream.h"

#include "tools/simcam/SimCamRegistration.h"
#include "tools/simcam/SimCamStore.h"
#include "tools/simcam/StreamMediaType.h"

#include <dbt.h>

#include <utility>

CSimLiveStream::CSimLiveStream(IBaseFilter& owner, CSimFilterState& filter, StreamSource source,
                               const CSimPictureControls* controls)
    : m_owner(owner), m_filter(filter), m_source(source),
      m_pin(owner, [this] { return IsStopped(); }),
      m_thread(source, controls, [this] { DeviceLost(); }) {}

CSimLiveStream::~CSimLiveStream() {
    EndStreaming();
}

bool CSimLiveStream::IsStopped() {
    CCriticalSectionLock lock(m_filter.m_lock);
    return m_filter.m_state == State_Stopped;
}

void CSimLiveStream::EndStreaming() {
    CComRef<IPin> receivePin;
    CComRef<IMemInputPin> input;
    CComRef<IMemAllocator> allocator;
    StreamFormat format;
    // A thread waiting for a buffer is freed by the decommit.
    if (m_pin.Connection(receivePin, input, allocator, format))
        allocator->Decommit();
    m_thread.Stop();
}

HRESULT CSimLiveStream::Stop() {
    CCriticalSectionLock change(m_stateChange);
    EndStreaming();
    CCriticalSectionLock lock(m_filter.m_lock);
    m_filter.m_state = State_Stopped;
    return S_OK;
}

HRESULT CSimLiveStream::Pause() {
    CCriticalSectionLock change(m_stateChange);
    FILTER_STATE previous;
    {
        CCriticalSectionLock lock(m_filter.m_lock);
        previous = m_filter.m_state;
    }
    if (previous == State_Running)
        m_thread.Stop();
    CComRef<IPin> receivePin;
    CComRef<IMemInputPin> input;
    CComRef<IMemAllocator> allocator;
    StreamFormat format;
    if (previous == State_Stopped && m_pin.Connection(receivePin, input, allocator, format)) {
        const HRESULT hr = allocator->Commit();
        if (FAILED(hr))
            return hr;
    }
    CCriticalSectionLock lock(m_filter.m_lock);
    m_filter.m_state = State_Paused;
    return S_OK;
}

HRESULT CSimLiveStream::Run(REFERENCE_TIME start) {
    CCriticalSectionLock change(m_stateChange);
    FILTER_STATE previous;
    {
        CCriticalSectionLock lock(m_filter.m_lock);
        previous = m_filter.m_state;
    }
    if (previous == State_Running)
        return S_OK;
    if (previous == State_Stopped) {
        const HRESULT hr = Pause(); // the state-change section is taken again, as it may be
        if (FAILED(hr))
            return hr;
    }
    StreamJob job;
    if (m_pin.Connection(job.receivePin, job.input, job.allocator, job.format)) {
        SimCamFaults faults;
        LoadSimCamFaults(faults);
        job.faults = faults.stream;
        job.start = start;
        {
            CCriticalSectionLock lock(m_filter.m_lock);
            job.clock = m_filter.m_clock;
        }
        if (!m_thread.Start(std::move(job)))
            return E_OUTOFMEMORY;
    }
    CCriticalSectionLock lock(m_filter.m_lock);
    m_filter.m_state = State_Running;
    return S_OK;
}

HRESULT CSimLiveStream::GetState(FILTER_STATE* state) {
    if (!state)
        return E_POINTER;
    CCriticalSectionLock lock(m_filter.m_lock);
    *state = m_filter.m_state;
    return m_filter.m_state == State_Paused ? VFW_S_CANT_CUE : S_OK;
}

HRESULT CSimLiveStream::CurrentFrameTime(LONGLONG* rate) {
    CCriticalSectionLock lock(m_filter.m_lock);
    if (m_filter.m_state != State_Running)
        return VFW_E_NOT_CONNECTED;
    *rate = STREAM_FRAME_TIME;
    return S_OK;
}

void CSimLiveStream::DeviceLost() {
    // The stream's unplug fault unplugs the device; an unplug from outside has done so already.
    if (!IsStreamSourceUnplugged(m_source)) {
        if (m_source == StreamSource::Camera)
            ListCameraDevice(false);
        else
            ListPlainDevice(false);
    }
    // Every top-level window hears of it, as when a real device goes; posted, so that a window
    // whose thread is waiting for this stream to stop does not hold it up.
    PostMessageA(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    m_filter.NotifyGraph(&m_owner, EC_DEVICE_LOST);
}
