// The simulated capture filter: DirectShow's side, handing camera requests to the driver.
#include "CaptureFilter.h"

#include "tools/simcam/PinEnumerator.h"
#include "tools/simcam/SimCamClasses.h"
#include "tools/simcam/SimCamDriver.h"
#include "tools/simcam/SimCamStore.h"
#include "tray/device/CameraContract.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

// Bit values of DirectShow's VideoControlFlags, combined with | in the mode and capability words
// of IAMVideoControl.
constexpr LONG FLAG_EXTERNAL_TRIGGER_ENABLE = 4;
constexpr LONG FLAG_TRIGGER = 8;

} // namespace

// The still pin is a member and exists in every instance; the stream, and with it the second pin,
// is optional. A failed allocation leaves m_stream null, so the filter then behaves as if the
// capture pin were off.
CSimCaptureFilter::CSimCaptureFilter() : m_pin(*this, PIN_CATEGORY_STILL, L"Still") {
    if (IsCameraCapturePinOn())
        m_stream.reset(new (std::nothrow)
                           CSimLiveStream(*this, *this, StreamSource::Camera, nullptr));
}

// The stream ends before the rest of the filter goes.
CSimCaptureFilter::~CSimCaptureFilter() {
    m_stream.reset();
}

IPin* CSimCaptureFilter::PinAt(ULONG index) {
    // Indexes are dense: 0 is the still pin, 1 the stream's pin if there is a stream, and null
    // stands for everything beyond.
    if (index == 0)
        return &m_pin;
    return index == 1 && m_stream ? &m_stream->Pin() : nullptr;
}

const wchar_t* CSimCaptureFilter::PinNameAt(ULONG index) const {
    return index == 0 ? m_pin.Name() : L"Capture";
}

const QITAB* CSimCaptureFilter::InterfaceTable() const {
    // IBaseFilter derives from IMediaFilter and that from IPersist, so one base pointer serves the
    // first three rows. The zero row ends the table and must stay last.
    static const QITAB camera[] = {Row<IBaseFilter>(IID_IBaseFilter),
                                   Row<IBaseFilter>(IID_IPersist),
                                   Row<IBaseFilter>(IID_IMediaFilter),
                                   Row<IAMVideoControl>(IID_IAMVideoControl),
                                   Row<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages),
                                   Row<ICameraPropertyAccess>(IID_ICameraPropertyAccess),
                                   {nullptr, 0}};
    return camera;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_SimulatedCamera;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::Stop() {
    // With a stream, the stream alone keeps the run state and m_state is left untouched; GetState
    // makes the same choice, so the two must change together.
    if (m_stream)
        return m_stream->Stop();
    CCriticalSectionLock lock(m_lock);
    m_state = State_Stopped;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::Pause() {
    if (m_stream)
        return m_stream->Pause();
    CCriticalSectionLock lock(m_lock);
    m_state = State_Paused;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::Run(REFERENCE_TIME start) {
    if (m_stream)
        return m_stream->Run(start);
    CCriticalSectionLock lock(m_lock);
    m_state = State_Running;
    return S_OK;
}

// The timeout is ignored: without a stream, each transition is complete when its call returns, so
// there is nothing to wait for.
HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetState(DWORD, FILTER_STATE* state) {
    if (m_stream)
        return m_stream->GetState(state);
    if (!state)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    *state = m_state;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetCaps(IPin* pin, LONG* flags) {
    if (!flags)
        return E_POINTER;
    if (!IsOurPin(pin))
        return E_INVALIDARG;
    *flags = IsStillPin(pin) ? FLAG_TRIGGER | FLAG_EXTERNAL_TRIGGER_ENABLE : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::SetMode(IPin* pin, LONG mode) {
    if (!IsOurPin(pin))
        return E_INVALIDARG;
    // The capture pin has no trigger modes, so clearing them with 0 is the one request it accepts.
    if (!IsStillPin(pin))
        return mode == 0 ? S_OK : E_INVALIDARG;
    const LONG supported = FLAG_TRIGGER | FLAG_EXTERNAL_TRIGGER_ENABLE;
    // Unknown bits are refused before anything is stored: 12 passes, 1 or 13 leaves m_nMode as it
    // was.
    if (mode & ~supported)
        return E_INVALIDARG;
    {
        CCriticalSectionLock lock(m_lock);
        // So 12 stores 4, and 8 alone stores 0.
        m_nMode = mode & ~FLAG_TRIGGER; // a trigger is an event, not a lasting mode
    }
    // The lock is already released here, so the driver is called without it. If the still fails,
    // its error is returned but the new mode stays.
    if (mode & FLAG_TRIGGER)
        return DriverTakeStill();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetMode(IPin* pin, LONG* mode) {
    if (!mode)
        return E_POINTER;
    if (!IsOurPin(pin))
        return E_INVALIDARG;
    CCriticalSectionLock lock(m_lock);
    *mode = IsStillPin(pin) ? m_nMode : 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetCurrentActualFrameRate(IPin* pin, LONGLONG* rate) {
    if (!rate)
        return E_POINTER;
    if (!IsOurPin(pin))
        return E_INVALIDARG;
    // The stream is used without a null test: this relies on IsOurPin accepting a second pin only
    // while m_stream exists, as PinAt does.
    return IsStillPin(pin) ? VFW_E_NOT_CONNECTED : m_stream->CurrentFrameTime(rate);
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetMaxAvailableFrameRate(IPin*, LONG, SIZE,
                                                                      LONGLONG*) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetFrameRateList(IPin*, LONG, SIZE, LONG*,
                                                              LONGLONG**) {
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetPages(CAUUID* pages) {
    if (!pages)
        return E_POINTER;
    // Emptied first, so that a caller sees no pages if the allocation fails.
    pages->cElems = 0;
    pages->pElems = nullptr;
    // Loaded on each call, not kept in the filter.
    SimCamFaults faults;
    LoadSimCamFaults(faults);
    // The second entry starts zeroed and is handed out only when count becomes 2.
    GUID named[2] = {CLSID_SimulatedCameraPage};
    ULONG count = 1;
    if (faults.pages == SimCamPageFault::Missing) {
        named[0] = CLSID_SimulatedMissingPage;
    } else if (faults.pages == SimCamPageFault::MissingAndReal) {
        // The missing page comes first, so a caller meets it before the real one.
        named[0] = CLSID_SimulatedMissingPage;
        named[1] = CLSID_SimulatedCameraPage;
        count = 2;
    }
    // COM's task allocator is required, as the caller frees the array with CoTaskMemFree.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i)
        pages->pElems[i] = named[i];
    pages->cElems = count;
    return S_OK;
}

// Needs no m_lock, since no member is touched; the driver's result is returned unchanged.
HRESULT STDMETHODCALLTYPE CSimCaptureFilter::Set(ULONG id, void* data, ULONG length) {
    return DriverSetProperty(id, data, length);
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::Get(ULONG id, void* data, ULONG length) {
    return DriverGetProperty(id, data, length);
}
