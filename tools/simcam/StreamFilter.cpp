// The simulated plain video device: its interfaces, and its states through its live stream.
#include "StreamFilter.h"

#include "tools/simcam/PinEnumerator.h"
#include "tools/simcam/SimCamClasses.h"

#include <cstring>
#include <cwchar>
#include <new>

CSimStreamFilter::CSimStreamFilter()
    : m_controls(*static_cast<IBaseFilter*>(this)),
      m_stream(*this, *this, StreamSource::PlainDevice, &m_controls) {}

CSimStreamFilter::~CSimStreamFilter() = default;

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

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_SimulatedPlainDevice;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::Stop() {
    return m_stream.Stop();
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::Pause() {
    return m_stream.Pause();
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::Run(REFERENCE_TIME start) {
    return m_stream.Run(start);
}

HRESULT STDMETHODCALLTYPE CSimStreamFilter::GetState(DWORD, FILTER_STATE* state) {
    return m_stream.GetState(state);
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
    return m_stream.CurrentFrameTime(rate);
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
