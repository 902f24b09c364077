// Finding, opening and talking to the camera through DirectShow.
#include "CaptureDevice.h"

#include "framework/Handles.h"
#include "framework/String.h"
#include "tray/device/CameraPropertyAccess.h"
#include "tray/device/DeviceRequests.h"
#include "tray/device/DisplayName.h"

#include <olectl.h>

CCaptureDevice theCaptureDevice;
// After the device, so that it ends first: its thread uses the device.
CDeviceRequests theDeviceRequests(theCaptureDevice);

// Threads. The user-interface thread initialised COM as a single-threaded apartment and
// creates every object here; the snapshot-button poll thread sends property 14 through the
// same filter, and the request thread (DeviceRequests.h) carries the user-interface thread's
// property requests and still triggers. Both are entitled to call the filter directly,
// without marshalling:
// - a capture filter is an in-process object registered for both threading models, because
//   DirectShow itself calls filters and pins from worker and streaming threads of its own;
//   the pointer we hold is therefore the object itself, never a proxy tied to the apartment
//   of the user-interface thread, and a call through it is a plain call into the driver's
//   code, for which the COM run time plays no part; the same holds for the capture graph
//   builder, whose FindPin the still trigger uses;
// - marshalling is not available anyway: the camera interface has no proxy and stub, so
//   neither the Global Interface Table nor CoMarshalInterThreadInterfaceInStream can carry
//   it to another apartment;
// - neither thread calls a COM API (no creation, no task memory), only the objects' methods,
//   QueryInterface and Release.
// What they need besides is that the filter outlives the call: the reference each request
// takes (under m_lock, which is never held through a call into the driver) gives that.

CCaptureDevice::~CCaptureDevice() {
    Close();
}

HRESULT CreateVideoInputEnumerator(CComRef<ICreateDevEnum>& deviceEnumerator,
                                   CComRef<IEnumMoniker>& monikers) {
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICreateDevEnum, deviceEnumerator.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    hr = deviceEnumerator->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Receive(),
                                                 0);
    if (hr == S_OK && !monikers.IsValid())
        hr = S_FALSE;
    return hr;
}

std::string MonikerDisplayName(IMoniker* moniker) {
    UniqueTaskMemory<OLECHAR> wide;
    if (FAILED(moniker->GetDisplayName(nullptr, nullptr, wide.Receive())))
        return std::string();
    return AnsiFromWide(wide.Get());
}

namespace {

std::string MonikerFriendlyName(IMoniker* moniker) {
    CComRef<IPropertyBag> bag;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.ReceiveVoid())) ||
        !bag.IsValid())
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
    while (monikers->Next(1, moniker.Receive(), nullptr) == S_OK && moniker.IsValid()) {
        displayNames.push_back(MonikerDisplayName(moniker.Get()));
        friendlyNames.push_back(MonikerFriendlyName(moniker.Get()));
        moniker.Reset();
    }
    return S_OK;
}

HRESULT CCaptureDevice::Open(const std::string& displayName) {
    // Whatever an earlier Open left goes first, so that the name given decides the filter.
    ReleaseObjects();
    // Made and bound outside the lock (binding runs the driver's code), each kept once made.
    CComRef<ICaptureGraphBuilder2> builder;
    HRESULT hr = CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_ICaptureGraphBuilder2, builder.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    {
        CCriticalSectionLock lock(m_lock);
        m_pBuilder = builder;
    }
    CComRef<IGraphBuilder> graph;
    hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                          graph.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    {
        CCriticalSectionLock lock(m_lock);
        m_pGraph = graph;
    }
    hr = BindByDisplayName(displayName);
    if (FAILED(hr))
        return hr;
    const CComRef<IBaseFilter> filter = Filter();
    // No device had the name: the graph is never asked to add a null filter.
    if (!filter.IsValid())
        return VFW_E_NOT_FOUND;
    hr = graph->AddFilter(filter.Get(), CAPTURE_FILTER_GRAPH_NAME);
    if (FAILED(hr))
        return hr;
    hr = builder->SetFiltergraph(graph.Get());
    if (FAILED(hr))
        return hr;
    return S_OK;
}

HRESULT CCaptureDevice::BindByDisplayName(const std::string& displayName) {
    CComRef<ICreateDevEnum> deviceEnumerator;
    CComRef<IEnumMoniker> monikers;
    HRESULT hr = CreateVideoInputEnumerator(deviceEnumerator, monikers);
    if (FAILED(hr))
        return hr;
    if (hr != S_OK)
        return S_OK;
    CComRef<IBaseFilter> bound = Filter();
    CComRef<IMoniker> moniker;
    while (monikers->Next(1, moniker.Receive(), nullptr) == S_OK && moniker.IsValid()) {
        // Display names are unique, so the walk binds at most one; a second bind would only
        // replace the first.
        if (!bound.IsValid() && SameDisplayName(MonikerDisplayName(moniker.Get()), displayName)) {
            CComRef<IBaseFilter> filter;
            if (SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                filter.ReceiveVoid())) &&
                filter.IsValid()) {
                bound = filter;
                CCriticalSectionLock lock(m_lock);
                m_pFilter = filter;
            }
        }
        moniker.Reset();
    }
    return S_OK;
}

void CCaptureDevice::ReleaseObjects() {
    CComRef<IBaseFilter> filter;
    CComRef<IGraphBuilder> graph;
    CComRef<ICaptureGraphBuilder2> builder;
    {
        CCriticalSectionLock lock(m_lock);
        filter = m_pFilter;
        graph = m_pGraph;
        builder = m_pBuilder;
        m_pFilter.Reset();
        m_pGraph.Reset();
        m_pBuilder.Reset();
    }
    // The last references go outside the lock, as the filter's own code runs then; the filter
    // goes before the graph that holds it. A request still inside the driver keeps its own.
    filter.Reset();
    graph.Reset();
    builder.Reset();
}

int CCaptureDevice::Close() {
    ReleaseObjects();
    m_strFriendlyName.clear();
    m_strDisplayName.clear();
    return 0;
}

CComRef<IBaseFilter> CCaptureDevice::Filter() {
    CCriticalSectionLock lock(m_lock);
    return m_pFilter;
}

int CCaptureDevice::SendRequest(bool store, uint32_t id, CameraRequest& request) {
    // The call goes to the driver, which may take its time or never answer: the reference
    // taken here keeps the filter for the call, and the lock is not held through it, so that
    // a Close on the other thread neither waits for the driver nor pulls the filter away.
    const CComRef<IBaseFilter> filter = Filter();
    if (!filter.IsValid())
        return -1;
    CComRef<ICameraPropertyAccess> access;
    if (FAILED(filter.QueryInto(IID_ICameraPropertyAccess, access)) || !access.IsValid())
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
    // As for a property request: references for the call, no lock through it.
    CComRef<IBaseFilter> filter;
    CComRef<ICaptureGraphBuilder2> builder;
    {
        CCriticalSectionLock lock(m_lock);
        filter = m_pFilter;
        builder = m_pBuilder;
    }
    if (!filter.IsValid())
        return -1;
    CComRef<IAMVideoControl> control;
    if (FAILED(filter.QueryInto(IID_IAMVideoControl, control)) || !control.IsValid())
        return -1;
    if (!builder.IsValid())
        return 0;
    CComRef<IPin> pin;
    if (SUCCEEDED(builder->FindPin(filter.Get(), PINDIR_OUTPUT, &PIN_CATEGORY_STILL, nullptr, FALSE,
                                   0, pin.Receive())) &&
        pin.IsValid())
        control->SetMode(pin.Get(), VIDEO_CONTROL_TRIGGER);
    return 0;
}

namespace {

// The frame being shown, found as it is made: the first captioned top-level window that the
// thread creates while OleCreatePropertyFrame runs. The frame lives on the user-interface
// thread only, so the hook and the handle are that thread's.
HHOOK s_frameHook = nullptr;
HWND s_propertyFrame = nullptr;
// The frame runs on the user-interface thread, which alone reads this.
bool s_bFrameOpen = false;

LRESULT CALLBACK NoticeFrameCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && !s_propertyFrame) {
        const CBT_CREATEWNDA* created = reinterpret_cast<const CBT_CREATEWNDA*>(lParam);
        const LONG style = created->lpcs->style;
        if ((style & WS_CHILD) == 0 && (style & WS_CAPTION) == WS_CAPTION)
            s_propertyFrame = reinterpret_cast<HWND>(wParam);
    }
    return ::CallNextHookEx(s_frameHook, code, wParam, lParam);
}

// The pages that can be made here, in the filter's order. Windows' frame given a class it
// cannot create shows an empty frame that nothing closes, and does not return: each page is
// made first, and only those that exist are named.
std::vector<GUID> CreatablePages(const CAUUID& pages) {
    std::vector<GUID> creatable;
    for (ULONG i = 0; i < pages.cElems; ++i) {
        CComRef<IPropertyPage> page;
        if (SUCCEEDED(CoCreateInstance(pages.pElems[i], nullptr, CLSCTX_INPROC_SERVER,
                                       IID_IPropertyPage, page.ReceiveVoid())) &&
            page.IsValid())
            creatable.push_back(pages.pElems[i]);
    }
    return creatable;
}

} // namespace

bool CCaptureDevice::BringPropertyFrameForward() {
    return BringFilterPropertyFrameForward();
}

void CCaptureDevice::ShowPropertyPages() {
    if (BringPropertyFrameForward())
        return;
    // The frame is modal and runs a message loop, in which a device change may close the
    // device: the frame works on a reference of its own, and the lock is not held through
    // it, so that the poll thread is not kept waiting while the user looks at the pages.
    const CComRef<IBaseFilter> filter = Filter();
    if (!filter.IsValid())
        return;
    ShowFilterPropertyFrame(filter.Get(), m_strFriendlyName);
}

bool BringFilterPropertyFrameForward() {
    if (!s_bFrameOpen)
        return false;
    // Asked again while the frame is open (the tray menu still works meanwhile): the user is
    // shown the frame there is rather than given a second one.
    if (s_propertyFrame && ::IsWindow(s_propertyFrame)) {
        if (::IsIconic(s_propertyFrame))
            ::ShowWindow(s_propertyFrame, SW_RESTORE);
        ::SetForegroundWindow(s_propertyFrame);
        ::BringWindowToTop(s_propertyFrame);
    }
    return true;
}

bool ShowFilterPropertyFrame(IBaseFilter* filter, const std::string& caption) {
    if (BringFilterPropertyFrameForward())
        return true;
    CComRef<ISpecifyPropertyPages> pageSource;
    if (!filter ||
        FAILED(filter->QueryInterface(IID_ISpecifyPropertyPages, pageSource.ReceiveVoid())) ||
        !pageSource.IsValid())
        return false;
    CAUUID pages = {0, nullptr};
    const HRESULT listed = pageSource->GetPages(&pages);
    const UniqueTaskMemory<GUID> pageIds(pages.pElems);
    if (FAILED(listed) || pages.cElems == 0 || !pages.pElems)
        return false;
    std::vector<GUID> creatable = CreatablePages(pages);
    // A frame without pages would be an empty modal window that nothing closes.
    if (creatable.empty())
        return false;
    IUnknown* objects[1] = {filter};
    // Without a caption the frame is titled "Properties for %s" under Wine: name the camera.
    const std::wstring wideCaption = WideFromAnsi(caption.c_str());
    s_bFrameOpen = true;
    s_propertyFrame = nullptr;
    s_frameHook = ::SetWindowsHookExA(WH_CBT, NoticeFrameCreation, nullptr, ::GetCurrentThreadId());
    OleCreatePropertyFrame(nullptr, 30, 30, wideCaption.c_str(), 1, objects,
                           static_cast<ULONG>(creatable.size()), creatable.data(), 0, 0, nullptr);
    if (s_frameHook)
        ::UnhookWindowsHookEx(s_frameHook);
    s_frameHook = nullptr;
    s_propertyFrame = nullptr;
    s_bFrameOpen = false;
    return true;
}

bool CCaptureDevice::HasFilter() {
    CCriticalSectionLock lock(m_lock);
    return m_pFilter.IsValid();
}
