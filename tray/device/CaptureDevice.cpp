// Finding, opening and talking to the camera through DirectShow.
#include "CaptureDevice.h"

#include "framework/Handles.h"
#include "framework/String.h"
#include "tray/device/CameraPropertyAccess.h"
#include "tray/device/DisplayName.h"

#include <olectl.h>

CCaptureDevice theCaptureDevice;

// Threads. The user-interface thread initialised COM as a single-threaded apartment and
// creates every object here; the snapshot-button poll thread sends property 14 through the
// same filter. The poll thread is entitled to call the filter directly, without marshalling:
// - a capture filter is an in-process object registered for both threading models, because
//   DirectShow itself calls filters and pins from worker and streaming threads of its own;
//   the pointer we hold is therefore the object itself, never a proxy tied to the apartment
//   of the user-interface thread, and a call through it is a plain call into the driver's
//   code, for which the COM run time plays no part;
// - marshalling is not available anyway: the camera interface has no proxy and stub, so
//   neither the Global Interface Table nor CoMarshalInterThreadInterfaceInStream can carry
//   it to another apartment;
// - the poll thread calls no COM API (no creation, no task memory), only the filter's
//   QueryInterface, Set and Release.
// What the poll thread needs besides is that the filter outlives the call: m_lock, held by
// Close while it releases the filter, gives that.

CCaptureDevice::~CCaptureDevice() {
    Close();
}

namespace {

// The category's moniker enumerator; S_FALSE (1) when the category is empty.
HRESULT CreateVideoInputEnumerator(CComRef<ICreateDevEnum>& deviceEnumerator,
                                   CComRef<IEnumMoniker>& monikers) {
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICreateDevEnum, deviceEnumerator.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    hr = deviceEnumerator->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Receive(),
                                                 0);
    if (hr == S_OK && !monikers)
        hr = S_FALSE;
    return hr;
}

std::string MonikerDisplayName(IMoniker* moniker) {
    UniqueTaskMemory<OLECHAR> wide;
    if (FAILED(moniker->GetDisplayName(nullptr, nullptr, wide.Receive())))
        return std::string();
    return AnsiFromWide(wide.Get());
}

std::string MonikerFriendlyName(IMoniker* moniker) {
    CComRef<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid())) ||
        !bag)
        return std::string();
    ScopedVariant value;
    if (FAILED(bag->Read(L"FriendlyName", value.Get(), nullptr)) || value.Get()->vt != VT_BSTR)
        return std::string();
    return AnsiFromWide(value.Get()->bstrVal);
}

} // namespace

HRESULT CCaptureDevice::EnumerateDevices(std::vector<std::string>& displayNames,
                                         std::vector<std::string>& friendlyNames) {
    CComRef<ICreateDevEnum> deviceEnumerator;
    CComRef<IEnumMoniker> monikers;
    HRESULT hr = CreateVideoInputEnumerator(deviceEnumerator, monikers);
    if (hr != S_OK)
        return hr;
    CComRef<IMoniker> moniker;
    while (monikers->Next(1, moniker.Receive(), nullptr) == S_OK && moniker) {
        displayNames.push_back(MonikerDisplayName(moniker.Get()));
        friendlyNames.push_back(MonikerFriendlyName(moniker.Get()));
        moniker.Release();
    }
    return S_OK;
}

HRESULT CCaptureDevice::Open(const std::string& displayName) {
    CCriticalSectionLock lock(m_lock);
    // Whatever an earlier Open left goes first, so that the name given decides the filter.
    m_pFilter.Release();
    m_pGraph.Release();
    m_pBuilder.Release();
    HRESULT hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICaptureGraphBuilder2, m_pBuilder.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                          m_pGraph.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    hr = BindByDisplayName(displayName);
    if (FAILED(hr))
        return hr;
    // No device had the name: the graph is never asked to add a null filter.
    if (!m_pFilter)
        return VFW_E_NOT_FOUND;
    hr = m_pGraph->AddFilter(m_pFilter.Get(), CAPTURE_FILTER_GRAPH_NAME);
    if (FAILED(hr))
        return hr;
    hr = m_pBuilder->SetFiltergraph(m_pGraph.Get());
    if (FAILED(hr))
        return hr;
    return S_OK;
}

HRESULT CCaptureDevice::BindByDisplayName(const std::string& displayName) {
    CCriticalSectionLock lock(m_lock);
    CComRef<ICreateDevEnum> deviceEnumerator;
    CComRef<IEnumMoniker> monikers;
    HRESULT hr = CreateVideoInputEnumerator(deviceEnumerator, monikers);
    if (FAILED(hr))
        return hr;
    if (hr != S_OK)
        return S_OK;
    CComRef<IMoniker> moniker;
    while (monikers->Next(1, moniker.Receive(), nullptr) == S_OK && moniker) {
        // Display names are unique, so the walk binds at most one; a second bind would only
        // replace the first.
        if (!m_pFilter && SameDisplayName(MonikerDisplayName(moniker.Get()), displayName)) {
            CComRef<IBaseFilter> filter;
            if (SUCCEEDED(
                    moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, filter.ReceiveVoid())))
                m_pFilter = filter;
        }
        moniker.Release();
    }
    return S_OK;
}

int CCaptureDevice::Close() {
    CCriticalSectionLock lock(m_lock);
    // The filter goes before the graph that holds it.
    m_pFilter.Release();
    m_pGraph.Release();
    m_pBuilder.Release();
    m_strFriendlyName.clear();
    m_strDisplayName.clear();
    return 0;
}

int CCaptureDevice::SendRequest(bool store, uint32_t id, CameraRequest& request) {
    CCriticalSectionLock lock(m_lock);
    if (!m_pFilter)
        return -1;
    CComRef<ICameraPropertyAccess> access;
    if (FAILED(m_pFilter.QueryInto(IID_ICameraPropertyAccess, access)) || !access)
        return -1;
    // The filter's answer is not looked at: having the interface is what counts.
    if (store)
        access->Set(id, request.dwWords, CAMERA_PAYLOAD_BYTES);
    else
        access->Get(id, request.dwWords, CAMERA_PAYLOAD_BYTES);
    return 0;
}

int CCaptureDevice::GetProperty(uint32_t id, CameraRequest& request) {
    return SendRequest(false, id, request);
}

int CCaptureDevice::SetProperty(uint32_t id, CameraRequest& request) {
    return SendRequest(true, id, request);
}

void CCaptureDevice::SetEffect(int code) {
    CameraRequest request = MakeCameraRequest(static_cast<uint32_t>(code));
    SendRequest(true, CAMPROP_EFFECT, request);
}

int CCaptureDevice::TriggerStill() {
    CCriticalSectionLock lock(m_lock);
    if (!m_pFilter)
        return -1;
    CComRef<IAMVideoControl> control;
    if (FAILED(m_pFilter.QueryInto(IID_IAMVideoControl, control)) || !control)
        return -1;
    if (!m_pBuilder)
        return 0;
    CComRef<IPin> pin;
    if (SUCCEEDED(m_pBuilder->FindPin(m_pFilter.Get(), PINDIR_OUTPUT, &PIN_CATEGORY_STILL, nullptr,
                                      FALSE, 0, pin.Receive())) &&
        pin)
        control->SetMode(pin.Get(), VIDEO_CONTROL_TRIGGER);
    return 0;
}

void CCaptureDevice::ShowPropertyPages() {
    // The frame is modal and runs a message loop, in which a device change may close the
    // device: the frame works on a reference of its own, and the lock is not held through
    // it, so that the poll thread is not kept waiting while the user looks at the pages.
    CComRef<IBaseFilter> filter;
    {
        CCriticalSectionLock lock(m_lock);
        filter = m_pFilter;
    }
    if (!filter)
        return;
    CComRef<ISpecifyPropertyPages> pageSource;
    if (FAILED(filter.QueryInto(IID_ISpecifyPropertyPages, pageSource)) || !pageSource)
        return;
    CAUUID pages = {0, nullptr};
    const HRESULT listed = pageSource->GetPages(&pages);
    const UniqueTaskMemory<GUID> pageIds(pages.pElems);
    if (SUCCEEDED(listed) && pages.cElems > 0 && pages.pElems) {
        // A frame without pages would be an empty modal window that nothing closes.
        IUnknown* objects[1] = {filter.Get()};
        // Without a caption the frame is titled "Properties for %s" under Wine: name the camera.
        const std::wstring caption = WideFromAnsi(m_strFriendlyName.c_str());
        OleCreatePropertyFrame(nullptr, 30, 30, caption.c_str(), 1, objects, pages.cElems,
                               pages.pElems, 0, 0, nullptr);
    }
}

bool CCaptureDevice::HasFilter() {
    CCriticalSectionLock lock(m_lock);
    return static_cast<bool>(m_pFilter);
}
