// The simulated plain video device: its states, the graph it joins, and its stream's start and
// end.
#include "StreamFilter.h"

#include "tools/simcam/PinEnumerator.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamRegistration.h"
#include "tools/simcam/SimCamStore.h"
#include "tools/simcam/StreamMediaType.h"

#include <dbt.h>

#include <cstring>
#include <cwchar>
#include <new>

CSimStreamFilter::CSimStreamFilter()
    : m_controls(*static_cast<IBaseFilter*>(this)), m_pin(*this, IsStopped),
      m_thread(m_controls, [this] { DeviceLost(); }) {}

CSimStreamFilter::~CSimStreamFilter() {
    EndStreaming();
}

const QITAB* CSimStreamFilter::InterfaceTable() const {
    static const QITAB table[] = {Row<IBaseFilter>(IID_IBaseFilter),
                                  Row<IBaseFilter>(IID_IPersist),
                                  Row<IBaseFilter>(IID_IMediaFilter),
                                  Row<IAMVideoControl>(IID_IAMVideoControl),
                                  Row<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages),
                                  {nullptr, 0}};
    return table;
}

// The picture controls are parts of the filter, answered beside the table.
HRESULT STDMETHODCALLTYPE CSimStreamFilter::QueryInterface(REFIID iid, void** object) {
    if (object && IsEqualIID(iid, IID_IAMVideoProcAmp)) {
        *object = m_controls.ProcAmp();
        AddRef();
        return S_OK;
    }
    if (object && IsEqualIID(iid, IID_IAMCameraControl)) {
        *object = m_controls.CameraControl();
        AddRef();
        return S_OK;
    }
    return CSimComObject::QueryInterface(iid, object);
}

bool CSimStreamFilter::IsStopped(IBaseFilter& filter) {
    auto& self = static_cast<CSimStreamFilter&>(filter);
    CCriticalSectionLock lock(self.m_lock);
    return self.m_state == State_Stopped;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_SimulatedPlainDevice;
    return S_OK;
}

void CSimStreamFilter::EndStreaming() {
    CComRef<IPin> receivePin;
    CComRef<IMemInputPin> input;
    CComRef<IMemAllocator> allocator;
    StreamFormat format;
    // A thread waiting for a buffer is freed by the decommit.
    if (m_pin.Connection(receivePin, input, allocator, format))
        allocator->Decommit();
    m_thread.Stop();
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::Stop() {
    CCriticalSectionLock change(m_stateChange);
    EndStreaming();
    CCriticalSectionLock lock(m_lock);
    m_state = State_Stopped;
    return S_OK;
}

// Paused, a live source sends nothing; its buffers are ready for Run.
HRESULT STDMETHODCALLTYPE CSimStreamFilter::Pause() {
    CCriticalSectionLock change(m_stateChange);
    FILTER_STATE previous;
    {
        CCriticalSectionLock lock(m_lock);
        previous = m_state;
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
    CCriticalSectionLock lock(m_lock);
    m_state = State_Paused;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::Run(REFERENCE_TIME start) {
    CCriticalSectionLock change(m_stateChange);
    FILTER_STATE previous;
    {
        CCriticalSectionLock lock(m_lock);
        previous = m_state;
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
            CCriticalSectionLock lock(m_lock);
            job.clock = m_clock;
        }
        if (!m_thread.Start(std::move(job)))
            return E_OUTOFMEMORY;
    }
    CCriticalSectionLock lock(m_lock);
    m_state = State_Running;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    *state = m_state;
    // A live source cannot show a frame while paused.
    return m_state == State_Paused ? VFW_S_CANT_CUE : S_OK;
}

void CSimStreamFilter::DeviceLost() {
    if (!IsPlainDeviceUnplugged())
        ListPlainDevice(false);
    // Every top-level window hears of it, as when a real device goes; posted, so that a window
    // whose thread is waiting for this stream to stop does not hold it up.
    PostMessageA(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    CComRef<IMediaEventSink> events;
    {
        CCriticalSectionLock lock(m_lock);
        if (m_pGraph)
            m_pGraph->QueryInterface(IID_IMediaEventSink, events.ReceiveVoid());
    }
    if (events.IsValid())
        events->Notify(EC_DEVICE_LOST, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)),
                       0);
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetCaps(IPin* pin, LONG* flags) {
    if (!flags)
        return E_POINTER;
    if (!IsOurPin(pin))
        return E_INVALIDARG;
    *flags = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::SetMode(IPin* pin, LONG mode) {
    if (!IsOurPin(pin))
        return E_INVALIDARG;
    return mode == 0 ? S_OK : E_INVALIDARG;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetMode(IPin* pin, LONG* mode) {
    if (!mode)
        return E_POINTER;
    if (!IsOurPin(pin))
        return E_INVALIDARG;
    *mode = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetCurrentActualFrameRate(IPin* pin, LONGLONG* rate) {
    if (!rate)
        return E_POINTER;
    if (!IsOurPin(pin))
        return E_INVALIDARG;
    CCriticalSectionLock lock(m_lock);
    if (m_state != State_Running)
        return VFW_E_NOT_CONNECTED;
    *rate = STREAM_FRAME_TIME;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetMaxAvailableFrameRate(IPin*, LONG, SIZE, LONGLONG*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetFrameRateList(IPin*, LONG, SIZE, LONG*, LONGLONG**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetPages(CAUUID* pages) {
    if (!pages)
        return E_POINTER;
    pages->cElems = 0;
    pages->pElems = nullptr;
    return S_OK;
}
