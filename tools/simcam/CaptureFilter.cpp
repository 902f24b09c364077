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

constexpr LONG FLAG_EXTERNAL_TRIGGER_ENABLE = 4;
constexpr LONG FLAG_TRIGGER = 8;

} // namespace

CSimCaptureFilter::CSimCaptureFilter() : m_pin(*this, PIN_CATEGORY_STILL, L"Still") {}

CSimCaptureFilter::~CSimCaptureFilter() = default;

const QITAB* CSimCaptureFilter::InterfaceTable() const {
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
    CCriticalSectionLock lock(m_lock);
    m_state = State_Stopped;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::Pause() {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Paused;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::Run(REFERENCE_TIME) {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Running;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetState(DWORD, FILTER_STATE* state) {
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
    *flags = FLAG_TRIGGER | FLAG_EXTERNAL_TRIGGER_ENABLE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::SetMode(IPin* pin, LONG mode) {
    if (!IsOurPin(pin))
        return E_INVALIDARG;
    const LONG supported = FLAG_TRIGGER | FLAG_EXTERNAL_TRIGGER_ENABLE;
    if (mode & ~supported)
        return E_INVALIDARG;
    {
        CCriticalSectionLock lock(m_lock);
        m_nMode = mode & ~FLAG_TRIGGER; // a trigger is an event, not a lasting mode
    }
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
    *mode = m_nMode;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::GetCurrentActualFrameRate(IPin* pin, LONGLONG* rate) {
    if (!rate)
        return E_POINTER;
    return IsOurPin(pin) ? VFW_E_NOT_CONNECTED : E_INVALIDARG;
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
    pages->cElems = 0;
    pages->pElems = nullptr;
    SimCamFaults faults;
    LoadSimCamFaults(faults);
    GUID named[2] = {CLSID_SimulatedCameraPage};
    ULONG count = 1;
    if (faults.pages == SimCamPageFault::Missing) {
        named[0] = CLSID_SimulatedMissingPage;
    } else if (faults.pages == SimCamPageFault::MissingAndReal) {
        named[0] = CLSID_SimulatedMissingPage;
        named[1] = CLSID_SimulatedCameraPage;
        count = 2;
    }
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i)
        pages->pElems[i] = named[i];
    pages->cElems = count;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::Set(ULONG id, void* data, ULONG length) {
    return DriverSetProperty(id, data, length);
}

HRESULT STDMETHODCALLTYPE CSimCaptureFilter::Get(ULONG id, void* data, ULONG length) {
    return DriverGetProperty(id, data, length);
}
