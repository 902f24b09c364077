// The renderer every capture graph of ours ends in: its filter, its one input pin, and the
// enumerators the graph asks them for.
#include "SinkFilter.h"

#include <dvdmedia.h>
#include <shlwapi.h>

#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr wchar_t PIN_NAME[] = L"Input";

// IUnknown of the enumerators below: their one interface, a count of their own, and the end
// with the last reference.
template <class Interface, const IID& InterfaceId> class CEnumerator : public Interface {
public:
    CEnumerator() = default;
    CEnumerator(const CEnumerator&) = delete;
    CEnumerator& operator=(const CEnumerator&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        static const QITAB table[] = {{&InterfaceId, 0}, {nullptr, 0}};
        return QISearch(this, table, iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&m_nReferences));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&m_nReferences);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~CEnumerator() = default;

private:
    LONG m_nReferences = 1;
};

// An enumerator of the sink's one pin.
class CPinList final : public CEnumerator<IEnumPins, IID_IEnumPins> {
public:
    CPinList(IPin* pin, ULONG position) : m_pin(CComRef<IPin>::Share(pin)), m_position(position) {}

    HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override {
        if (!pins || (count > 1 && !fetched))
            return E_POINTER;
        ULONG given = 0;
        if (count > 0 && m_position == 0) {
            pins[0] = m_pin.Get();
            pins[0]->AddRef();
            m_position = 1;
            given = 1;
        }
        if (fetched)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const ULONG left = 1 - m_position;
        m_position = count >= left ? 1 : m_position + count;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumPins** copy) override {
        if (!copy)
            return E_POINTER;
        *copy = new (std::nothrow) CPinList(m_pin.Get(), m_position);
        return *copy ? S_OK : E_OUTOFMEMORY;
    }

private:
    CComRef<IPin> m_pin;
    ULONG m_position;
};

// The pin prefers no type of its own: it takes the camera's.
class CNoMediaTypes final : public CEnumerator<IEnumMediaTypes, IID_IEnumMediaTypes> {
public:
    HRESULT STDMETHODCALLTYPE Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override {
        if (!types || (count > 1 && !fetched))
            return E_POINTER;
        if (fetched)
            *fetched = 0;
        return count == 0 ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return count == 0 ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumMediaTypes** copy) override {
        if (!copy)
            return E_POINTER;
        *copy = new (std::nothrow) CNoMediaTypes;
        return *copy ? S_OK : E_OUTOFMEMORY;
    }
};

} // namespace

bool CMediaTypeCopy::Assign(const AM_MEDIA_TYPE& type) {
    Reset();
    m_type = type;
    m_type.pUnk = nullptr;
    m_type.pbFormat = nullptr;
    m_type.cbFormat = 0;
    if (type.cbFormat > 0 && type.pbFormat) {
        m_type.pbFormat = static_cast<BYTE*>(::CoTaskMemAlloc(type.cbFormat));
        if (!m_type.pbFormat) {
            m_type = {};
            return false;
        }
        std::memcpy(m_type.pbFormat, type.pbFormat, type.cbFormat);
        m_type.cbFormat = type.cbFormat;
    }
    return true;
}

AM_MEDIA_TYPE CMediaTypeCopy::Detach() {
    return std::exchange(m_type, AM_MEDIA_TYPE{});
}

void CMediaTypeCopy::Reset() {
    UniqueTaskMemory<BYTE> format(std::exchange(m_type.pbFormat, nullptr));
    m_type = {};
}

const BITMAPINFOHEADER* CMediaTypeCopy::VideoHeader() const {
    if (m_type.formattype == FORMAT_VideoInfo && m_type.cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<const VIDEOINFOHEADER*>(m_type.pbFormat)->bmiHeader;
    if (m_type.formattype == FORMAT_VideoInfo2 && m_type.cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(m_type.pbFormat)->bmiHeader;
    return nullptr;
}

// The filter's input pin: its references are the filter's.
class CSinkFilter::CInputPin final : public IPin, public IMemInputPin {
public:
    explicit CInputPin(CSinkFilter& filter) : m_filter(filter) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        static const QITAB table[] = {{&IID_IPin, OFFSETOFCLASS(IPin, CInputPin)},
                                      {&IID_IMemInputPin, OFFSETOFCLASS(IMemInputPin, CInputPin)},
                                      {nullptr, 0}};
        return QISearch(this, table, iid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_filter.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_filter.Release(); }

    // IPin: an input pin is connected to, never connects.
    HRESULT STDMETHODCALLTYPE Connect(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector,
                                                const AM_MEDIA_TYPE* type) override {
        if (!connector || !type)
            return E_POINTER;
        CCriticalSectionLock lock(m_filter.m_lock);
        if (m_connector.IsValid())
            return VFW_E_ALREADY_CONNECTED;
        if (m_filter.m_state != State_Stopped)
            return VFW_E_NOT_STOPPED;
        if (!m_filter.AcceptsType(*type))
            return VFW_E_TYPE_NOT_ACCEPTED;
        if (!m_filter.m_connected.Assign(*type))
            return E_OUTOFMEMORY;
        m_connector = CComRef<IPin>::Share(connector);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Disconnect() override {
        CComRef<IPin> connector;
        {
            CCriticalSectionLock lock(m_filter.m_lock);
            if (m_filter.m_state != State_Stopped)
                return VFW_E_NOT_STOPPED;
            if (!m_connector.IsValid())
                return S_FALSE;
            connector = std::move(m_connector);
            m_filter.m_connected.Reset();
            m_allocator.Reset();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override {
        if (!pin)
            return E_POINTER;
        CCriticalSectionLock lock(m_filter.m_lock);
        *pin = CComRef<IPin>(m_connector).Detach();
        return *pin ? S_OK : VFW_E_NOT_CONNECTED;
    }
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) override {
        if (!type)
            return E_POINTER;
        CCriticalSectionLock lock(m_filter.m_lock);
        *type = {};
        if (!m_connector.IsValid())
            return VFW_E_NOT_CONNECTED;
        CMediaTypeCopy copy;
        if (!copy.Assign(m_filter.m_connected.Get()))
            return E_OUTOFMEMORY;
        *type = copy.Detach(); // the caller frees the format block it is handed
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override {
        if (!info)
            return E_POINTER;
        info->pFilter = &m_filter;
        m_filter.AddRef();
        info->dir = PINDIR_INPUT;
        lstrcpynW(info->achName, PIN_NAME, MAX_PIN_NAME);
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
        *id = static_cast<LPWSTR>(::CoTaskMemAlloc(sizeof PIN_NAME));
        if (!*id)
            return E_OUTOFMEMORY;
        std::memcpy(*id, PIN_NAME, sizeof PIN_NAME);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override {
        return type && m_filter.AcceptsType(*type) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override {
        if (!types)
            return E_POINTER;
        *types = new (std::nothrow) CNoMediaTypes;
        return *types ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin**, ULONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EndOfStream() override {
        m_filter.OnEndOfStream();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BeginFlush() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EndFlush() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override {
        return S_OK;
    }

    // IMemInputPin: the upstream pin brings its own allocator.
    HRESULT STDMETHODCALLTYPE GetAllocator(IMemAllocator** allocator) override {
        if (!allocator)
            return E_POINTER;
        *allocator = nullptr;
        return VFW_E_NO_ALLOCATOR;
    }
    HRESULT STDMETHODCALLTYPE NotifyAllocator(IMemAllocator* allocator, BOOL) override {
        if (!allocator)
            return E_POINTER;
        CCriticalSectionLock lock(m_filter.m_lock);
        m_allocator = CComRef<IMemAllocator>::Share(allocator);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Receive(IMediaSample* sample) override {
        if (!sample)
            return E_POINTER;
        m_filter.SampleArrived(sample);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample** samples, long count,
                                              long* processed) override {
        if (!samples || !processed)
            return E_POINTER;
        for (*processed = 0; *processed < count; ++*processed)
            m_filter.SampleArrived(samples[*processed]);
        return S_OK;
    }
    // Receive only copies: the streaming thread is never held up.
    HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override { return S_FALSE; }

private:
    CSinkFilter& m_filter;
    CComRef<IPin> m_connector;          // under the filter's lock
    CComRef<IMemAllocator> m_allocator; // under the filter's lock
};

CSinkFilter::CSinkFilter() : m_pPin(new (std::nothrow) CInputPin(*this)) {}

CSinkFilter::~CSinkFilter() {
    delete m_pPin;
}

IPin* CSinkFilter::InputPin() {
    return m_pPin;
}

CMediaTypeCopy CSinkFilter::ConnectedType() {
    CCriticalSectionLock lock(m_lock);
    return m_connected;
}

void CSinkFilter::SampleArrived(IMediaSample* sample) {
    // A type that changes with the stream comes with the sample that first has it.
    UniqueTaskMemory<AM_MEDIA_TYPE> changed;
    FILTER_STATE state = State_Stopped;
    if (sample->GetMediaType(changed.Receive()) == S_OK && changed.IsValid()) {
        UniqueTaskMemory<BYTE> format(changed.Get()->pbFormat);
        CComRef<IUnknown> unknown = CComRef<IUnknown>::Adopt(changed.Get()->pUnk);
        changed.Get()->pUnk = nullptr;
        if (AcceptsType(*changed.Get())) {
            CCriticalSectionLock lock(m_lock);
            m_connected.Assign(*changed.Get());
        }
    }
    {
        CCriticalSectionLock lock(m_lock);
        state = m_state;
    }
    OnSample(sample, state);
}

HRESULT STDMETHODCALLTYPE CSinkFilter::QueryInterface(REFIID iid, void** object) {
    static const QITAB table[] = {
        {&IID_IBaseFilter, 0}, {&IID_IMediaFilter, 0}, {&IID_IPersist, 0}, {nullptr, 0}};
    return QISearch(this, table, iid, object);
}

ULONG STDMETHODCALLTYPE CSinkFilter::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_nReferences));
}

ULONG STDMETHODCALLTYPE CSinkFilter::Release() {
    const LONG left = InterlockedDecrement(&m_nReferences);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE CSinkFilter::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = GUID_NULL; // not a registered class: only our own graphs hold it
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::Stop() {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Stopped;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::Pause() {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Paused;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::Run(REFERENCE_TIME) {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Running;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    *state = m_state;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::SetSyncSource(IReferenceClock* clock) {
    CCriticalSectionLock lock(m_lock);
    m_clock = CComRef<IReferenceClock>::Share(clock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::GetSyncSource(IReferenceClock** clock) {
    if (!clock)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    *clock = CComRef<IReferenceClock>(m_clock).Detach();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::EnumPins(IEnumPins** pins) {
    if (!pins)
        return E_POINTER;
    *pins = new (std::nothrow) CPinList(m_pPin, 0);
    return *pins ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (!id || !pin)
        return E_POINTER;
    *pin = nullptr;
    if (lstrcmpW(id, PIN_NAME) != 0)
        return VFW_E_NOT_FOUND;
    *pin = m_pPin;
    m_pPin->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    lstrcpynW(info->achName, m_name, MAX_FILTER_NAME);
    info->pGraph = m_pGraph;
    if (info->pGraph)
        info->pGraph->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    CCriticalSectionLock lock(m_lock);
    m_pGraph = graph;
    lstrcpynW(m_name, name ? name : L"", MAX_FILTER_NAME);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSinkFilter::QueryVendorInfo(LPWSTR* info) {
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}
