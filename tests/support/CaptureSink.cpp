// The test renderer of capture graphs: its filter, its input pin and the frames it keeps.
#include "CaptureSink.h"

#include <cstring>
#include <cwchar>
#include <new>

namespace {

constexpr wchar_t PIN_NAME[] = L"In";

bool IsVideoInfoType(const AM_MEDIA_TYPE& type) {
    return IsEqualGUID(type.majortype, MEDIATYPE_Video) &&
           IsEqualGUID(type.formattype, FORMAT_VideoInfo) && type.pbFormat &&
           type.cbFormat >= sizeof(VIDEOINFOHEADER);
}

} // namespace

class CCaptureSink::CInputPin final : public IPin, public IMemInputPin {
public:
    explicit CInputPin(CCaptureSink& owner) : m_owner(owner) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin))
            *object = static_cast<IPin*>(this);
        else if (IsEqualIID(iid, IID_IMemInputPin))
            *object = static_cast<IMemInputPin*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_owner.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_owner.Release(); }

    HRESULT STDMETHODCALLTYPE Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector,
                                                const AM_MEDIA_TYPE* type) override {
        if (!connector || !type)
            return E_POINTER;
        CCriticalSectionLock lock(m_owner.m_lock);
        if (m_owner.m_bConnected)
            return VFW_E_ALREADY_CONNECTED;
        if (!IsVideoInfoType(*type) || (m_owner.m_accept && !m_owner.m_accept(*type)))
            return VFW_E_TYPE_NOT_ACCEPTED;
        m_owner.m_bConnected = true;
        m_owner.m_connected = CComRef<IPin>::Share(connector);
        m_owner.m_subtype = type->subtype;
        m_owner.m_header = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Disconnect() override {
        CCriticalSectionLock lock(m_owner.m_lock);
        if (!m_owner.m_bConnected)
            return S_FALSE;
        m_owner.m_bConnected = false;
        m_owner.m_connected.Reset();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override {
        if (!pin)
            return E_POINTER;
        CCriticalSectionLock lock(m_owner.m_lock);
        *pin = CComRef<IPin>(m_owner.m_connected).Detach();
        return *pin ? S_OK : VFW_E_NOT_CONNECTED;
    }
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) override {
        if (!type)
            return E_POINTER;
        std::memset(type, 0, sizeof *type);
        return VFW_E_NOT_CONNECTED; // not needed by the graphs the tests build
    }
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override {
        if (!info)
            return E_POINTER;
        info->pFilter = &m_owner;
        m_owner.AddRef();
        info->dir = PINDIR_INPUT;
        wcsncpy(info->achName, PIN_NAME, MAX_PIN_NAME - 1);
        info->achName[MAX_PIN_NAME - 1] = L'\0';
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override {
        if (!direction)
            return E_POINTER;
        *direction = PINDIR_INPUT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* id) override {
        if (!id)
            return E_POINTER;
        *id = static_cast<LPWSTR>(CoTaskMemAlloc(sizeof PIN_NAME));
        if (!*id)
            return E_OUTOFMEMORY;
        std::memcpy(*id, PIN_NAME, sizeof PIN_NAME);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override {
        if (!type)
            return E_POINTER;
        return IsVideoInfoType(*type) && (!m_owner.m_accept || m_owner.m_accept(*type)) ? S_OK
                                                                                        : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin**, ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EndOfStream() override {
        CCriticalSectionLock lock(m_owner.m_lock);
        m_owner.m_bEndOfStream = true;
        SetEvent(m_owner.m_frameEvent.Get());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BeginFlush() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EndFlush() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override {
        return S_OK;
    }

    // No allocator of its own: the upstream pin brings one.
    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** allocator) override {
        if (allocator)
            *allocator = nullptr;
        return VFW_E_NO_ALLOCATOR;
    }
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* allocator, BOOL) override {
        return allocator ? S_OK : E_POINTER;
    }
    HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override {
        if (!sample)
            return E_POINTER;
        CapturedFrame frame;
        BYTE* data = nullptr;
        const long length = sample->GetActualDataLength();
        if (SUCCEEDED(sample->GetPointer(&data)) && data && length > 0)
            frame.bytes.assign(data, data + length);
        frame.timed = sample->GetTime(&frame.start, &frame.stop) == S_OK;
        CCriticalSectionLock lock(m_owner.m_lock);
        if (m_owner.m_frames.size() >= m_owner.m_nKept && !m_owner.m_frames.empty())
            m_owner.m_frames.erase(m_owner.m_frames.begin());
        m_owner.m_frames.push_back(std::move(frame));
        ++m_owner.m_nCount;
        SetEvent(m_owner.m_frameEvent.Get());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample** samples, long count,
                                              long* done) override {
        long received = 0;
        for (; received < count; ++received)
            if (Receive(samples[received]) != S_OK)
                break;
        if (done)
            *done = received;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override { return S_FALSE; }

private:
    CCaptureSink& m_owner;
};

class CCaptureSink::CPinList final : public IEnumPins {
public:
    CPinList(CCaptureSink& owner, ULONG position) : m_owner(owner), m_nPosition(position) {
        m_owner.AddRef();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IEnumPins)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_nReferences); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_nReferences);
        if (left == 0) {
            m_owner.Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override {
        if (!pins)
            return E_POINTER;
        ULONG done = 0;
        if (count > 0 && m_nPosition == 0) {
            pins[0] = m_owner.InputPin();
            pins[0]->AddRef();
            done = 1;
            m_nPosition = 1;
        }
        if (fetched)
            *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        m_nPosition += count;
        return m_nPosition <= 1 ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_nPosition = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins** copy) override {
        if (!copy)
            return E_POINTER;
        *copy = new (std::nothrow) CPinList(m_owner, m_nPosition);
        return *copy ? S_OK : E_OUTOFMEMORY;
    }

private:
    ~CPinList() = default;
    CCaptureSink& m_owner;
    ULONG m_nPosition;
    LONG m_nReferences = 1;
};

CComRef<CCaptureSink> CCaptureSink::Create(AcceptRule accept, size_t kept) {
    return CComRef<CCaptureSink>::Adopt(new CCaptureSink(std::move(accept), kept));
}

CCaptureSink::CCaptureSink(AcceptRule accept, size_t kept)
    : m_accept(std::move(accept)), m_nKept(kept ? kept : 1), m_pPin(new CInputPin(*this)),
      m_frameEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

CCaptureSink::~CCaptureSink() {
    delete m_pPin;
}

IPin* CCaptureSink::InputPin() {
    return m_pPin;
}

size_t CCaptureSink::FrameCount() {
    CCriticalSectionLock lock(m_lock);
    return m_nCount;
}

std::vector<CapturedFrame> CCaptureSink::Frames() {
    CCriticalSectionLock lock(m_lock);
    return m_frames;
}

bool CCaptureSink::WaitForFrames(size_t count, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (FrameCount() >= count)
            return true;
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs)
            return false;
        WaitForSingleObject(m_frameEvent.Get(), timeoutMs - elapsed);
    }
}

bool CCaptureSink::EndOfStreamSeen() {
    CCriticalSectionLock lock(m_lock);
    return m_bEndOfStream;
}

GUID CCaptureSink::Subtype() {
    CCriticalSectionLock lock(m_lock);
    return m_subtype;
}

BITMAPINFOHEADER CCaptureSink::Header() {
    CCriticalSectionLock lock(m_lock);
    return m_header;
}

HRESULT STDMETHODCALLTYPE CCaptureSink::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IBaseFilter) ||
        IsEqualIID(iid, IID_IMediaFilter) || IsEqualIID(iid, IID_IPersist)) {
        *object = static_cast<IBaseFilter*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CCaptureSink::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_nReferences));
}

ULONG STDMETHODCALLTYPE CCaptureSink::Release() {
    const LONG left = InterlockedDecrement(&m_nReferences);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE CCaptureSink::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = GUID_NULL;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CCaptureSink::Stop() {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Stopped;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::Pause() {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Paused;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::Run(REFERENCE_TIME) {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Running;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::GetState(DWORD, FILTER_STATE* state) {
    if (!state)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    *state = m_state;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::SetSyncSource(IReferenceClock* clock) {
    CCriticalSectionLock lock(m_lock);
    m_clock = CComRef<IReferenceClock>::Share(clock);
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::GetSyncSource(IReferenceClock** clock) {
    if (!clock)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    *clock = CComRef<IReferenceClock>(m_clock).Detach();
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::EnumPins(IEnumPins** pins) {
    if (!pins)
        return E_POINTER;
    *pins = new (std::nothrow) CPinList(*this, 0);
    return *pins ? S_OK : E_OUTOFMEMORY;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::FindPin(LPCWSTR id, IPin** pin) {
    if (!id || !pin)
        return E_POINTER;
    if (wcscmp(id, PIN_NAME) != 0) {
        *pin = nullptr;
        return VFW_E_NOT_FOUND;
    }
    *pin = m_pPin;
    m_pPin->AddRef();
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::QueryFilterInfo(FILTER_INFO* info) {
    if (!info)
        return E_POINTER;
    std::memset(info, 0, sizeof *info);
    wcsncpy(info->achName, L"Capture sink", MAX_FILTER_NAME - 1);
    CCriticalSectionLock lock(m_lock);
    info->pGraph = m_pGraph;
    if (m_pGraph)
        m_pGraph->AddRef();
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::JoinFilterGraph(IFilterGraph* graph, LPCWSTR) {
    CCriticalSectionLock lock(m_lock);
    m_pGraph = graph;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE CCaptureSink::QueryVendorInfo(LPWSTR*) {
    return E_NOTIMPL;
}
