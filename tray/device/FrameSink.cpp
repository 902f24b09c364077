// The webcam graph's sink: a filter with one input pin that copies the frame it is asked for.
#include "FrameSink.h"

#include <dvdmedia.h>
#include <shlwapi.h>

#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr wchar_t PIN_NAME[] = L"Input";

// The layouts a snapshot can be made of (FOURCC subtypes are their codes in the first field).
constexpr DWORD FourCC(char a, char b, char c, char d) {
    return static_cast<DWORD>(static_cast<uint8_t>(a)) |
           static_cast<DWORD>(static_cast<uint8_t>(b)) << 8 |
           static_cast<DWORD>(static_cast<uint8_t>(c)) << 16 |
           static_cast<DWORD>(static_cast<uint8_t>(d)) << 24;
}
GUID FourCCSubtype(DWORD code) {
    GUID subtype = MEDIASUBTYPE_YUY2; // the FOURCC base GUID
    subtype.Data1 = code;
    return subtype;
}

bool IsGrabbableSubtype(const GUID& subtype) {
    if (subtype == MEDIASUBTYPE_RGB24 || subtype == MEDIASUBTYPE_RGB32)
        return true;
    for (DWORD code :
         {FourCC('Y', 'U', 'Y', '2'), FourCC('I', '4', '2', '0'), FourCC('I', 'Y', 'U', 'V'),
          FourCC('Y', 'V', '1', '2'), FourCC('N', 'V', '1', '2'), FourCC('M', 'J', 'P', 'G')})
        if (subtype == FourCCSubtype(code))
            return true;
    return false;
}

// An enumerator of the sink's one pin.
class CPinList final : public IEnumPins {
public:
    CPinList(IPin* pin, ULONG position) : m_pin(CComRef<IPin>::Share(pin)), m_position(position) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        static const QITAB table[] = {{&IID_IEnumPins, 0}, {nullptr, 0}};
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
    ~CPinList() = default;
    LONG m_nReferences = 1;
    CComRef<IPin> m_pin;
    ULONG m_position;
};

// The pin prefers no type of its own: it takes the camera's.
class CNoMediaTypes final : public IEnumMediaTypes {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        static const QITAB table[] = {{&IID_IEnumMediaTypes, 0}, {nullptr, 0}};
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

private:
    ~CNoMediaTypes() = default;
    LONG m_nReferences = 1;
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

bool IsGrabbableVideoType(const AM_MEDIA_TYPE& type) {
    if (type.majortype != MEDIATYPE_Video || !IsGrabbableSubtype(type.subtype) || !type.pbFormat)
        return false;
    return (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER)) ||
           (type.formattype == FORMAT_VideoInfo2 && type.cbFormat >= sizeof(VIDEOINFOHEADER2));
}

// The sink's input pin: its references are the filter's.
class CFrameSink::CInputPin final : public IPin, public IMemInputPin {
public:
    explicit CInputPin(CFrameSink& filter) : m_filter(filter) {}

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
        if (!IsGrabbableVideoType(*type))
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
        return type && IsGrabbableVideoType(*type) ? S_OK : S_FALSE;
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
    HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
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
        m_filter.FrameArrived(sample);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReceiveMultiple(IMediaSample** samples, long count,
                                              long* processed) override {
        if (!samples || !processed)
            return E_POINTER;
        for (*processed = 0; *processed < count; ++*processed)
            m_filter.FrameArrived(samples[*processed]);
        return S_OK;
    }
    // Receive only copies: the streaming thread is never held up.
    HRESULT STDMETHODCALLTYPE ReceiveCanBlock() override { return S_FALSE; }

private:
    CFrameSink& m_filter;
    CComRef<IPin> m_connector;          // under the filter's lock
    CComRef<IMemAllocator> m_allocator; // under the filter's lock
};

CComRef<CFrameSink> CFrameSink::Create() {
    CFrameSink* sink = new (std::nothrow) CFrameSink;
    if (!sink)
        return CComRef<CFrameSink>();
    CComRef<CFrameSink> owner = CComRef<CFrameSink>::Adopt(sink);
    if (!sink->m_pPin || !sink->m_frameKept.IsValid())
        return CComRef<CFrameSink>();
    return owner;
}

CFrameSink::CFrameSink()
    : m_pPin(new (std::nothrow) CInputPin(*this)),
      m_frameKept(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

CFrameSink::~CFrameSink() {
    delete m_pPin;
}

void CFrameSink::Want(unsigned skipFrames, DWORD settleMs) {
    CCriticalSectionLock lock(m_lock);
    m_bWanted = true;
    m_nSkip = skipFrames;
    m_settleMs = settleMs;
    m_nFramesSeen = 0;
    m_bKept = false;
    m_kept = GrabbedFrame();
    ::ResetEvent(m_frameKept.Get());
}

bool CFrameSink::TakeFrame(GrabbedFrame& frame) {
    CCriticalSectionLock lock(m_lock);
    if (!m_bKept)
        return false;
    frame = std::move(m_kept);
    m_kept = GrabbedFrame();
    m_bKept = false;
    return true;
}

unsigned CFrameSink::FramesSeen() {
    CCriticalSectionLock lock(m_lock);
    return m_nFramesSeen;
}

void CFrameSink::FrameArrived(IMediaSample* sample) {
    // A type that changes with the stream comes with the sample that first has it.
    UniqueTaskMemory<AM_MEDIA_TYPE> changed;
    const bool hasChanged = sample->GetMediaType(changed.Receive()) == S_OK && changed.IsValid();
    BYTE* data = nullptr;
    const long length = sample->GetActualDataLength();
    const bool readable = SUCCEEDED(sample->GetPointer(&data)) && data && length > 0;

    CCriticalSectionLock lock(m_lock);
    if (hasChanged) {
        if (IsGrabbableVideoType(*changed.Get()))
            m_connected.Assign(*changed.Get());
        UniqueTaskMemory<BYTE> format(changed.Get()->pbFormat);
        CComRef<IUnknown> unknown = CComRef<IUnknown>::Adopt(changed.Get()->pUnk);
    }
    if (m_state == State_Stopped || !readable)
        return;
    const unsigned number = m_nFramesSeen++;
    if (number == 0)
        m_firstFrameTick = ::GetTickCount();
    if (!m_bWanted || m_bKept)
        return;
    const bool settled = number >= m_nSkip || ::GetTickCount() - m_firstFrameTick >= m_settleMs;
    if (!settled)
        return;
    GrabbedFrame frame;
    if (!frame.type.Assign(m_connected.Get()))
        return;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(length));
    bytes.assign(data, data + length);
    frame.bytes = std::move(bytes);
    frame.number = number;
    m_kept = std::move(frame);
    m_bKept = true;
    m_bWanted = false;
    ::SetEvent(m_frameKept.Get());
}

HRESULT STDMETHODCALLTYPE CFrameSink::QueryInterface(REFIID iid, void** object) {
    static const QITAB table[] = {
        {&IID_IBaseFilter, 0}, {&IID_IMediaFilter, 0}, {&IID_IPersist, 0}, {nullptr, 0}};
    return QISearch(this, table, iid, object);
}

ULONG STDMETHODCALLTYPE CFrameSink::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_nReferences));
}

ULONG STDMETHODCALLTYPE CFrameSink::Release() {
    const LONG left = InterlockedDecrement(&m_nReferences);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE CFrameSink::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = GUID_NULL; // not a registered class: only our own graphs hold it
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::Stop() {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Stopped;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::Pause() {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Paused;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::Run(REFERENCE_TIME) {
    CCriticalSectionLock lock(m_lock);
    m_state = State_Running;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::GetState(DWORD, FILTER_STATE* state) {
    if (!state)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    *state = m_state;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::SetSyncSource(IReferenceClock* clock) {
    CCriticalSectionLock lock(m_lock);
    m_clock = CComRef<IReferenceClock>::Share(clock);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::GetSyncSource(IReferenceClock** clock) {
    if (!clock)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    *clock = CComRef<IReferenceClock>(m_clock).Detach();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::EnumPins(IEnumPins** pins) {
    if (!pins)
        return E_POINTER;
    *pins = new (std::nothrow) CPinList(m_pPin, 0);
    return *pins ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CFrameSink::FindPin(LPCWSTR id, IPin** pin) {
    if (!id || !pin)
        return E_POINTER;
    *pin = nullptr;
    if (lstrcmpW(id, PIN_NAME) != 0)
        return VFW_E_NOT_FOUND;
    *pin = m_pPin;
    m_pPin->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::QueryFilterInfo(FILTER_INFO* info) {
    if (!info)
        return E_POINTER;
    CCriticalSectionLock lock(m_lock);
    lstrcpynW(info->achName, m_name, MAX_FILTER_NAME);
    info->pGraph = m_pGraph;
    if (info->pGraph)
        info->pGraph->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    CCriticalSectionLock lock(m_lock);
    m_pGraph = graph;
    lstrcpynW(m_name, name ? name : L"", MAX_FILTER_NAME);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CFrameSink::QueryVendorInfo(LPWSTR* info) {
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}
