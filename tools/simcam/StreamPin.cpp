// A simulated device's capture pin: connection, allocator and the formats it offers.
#include "StreamPin.h"

#include "tools/simcam/PinCategory.h"

#include "tools/simcam/ItemEnumerator.h"
#include "tools/simcam/SimCamStore.h"
#include "tools/simcam/StreamMediaType.h"
#include "tools/simcam/VideoMediaType.h"

#include <shlwapi.h>

#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

namespace {

// Samples the pin asks the allocator for.
constexpr long BUFFER_COUNT = 3;

// The pin's formats as media types, each a new one from the task allocator; the list holds
// the pin (and so its filter) meanwhile.
struct StreamMediaTypes {
    using Item = AM_MEDIA_TYPE*;
    static const IID& Iid() { return IID_IEnumMediaTypes; }
    ULONG Count() const { return static_cast<ULONG>(formats.size()); }
    // The item is handed over only once it is completely filled; on failure `item` stays as it
    // was. Whoever receives it owns two blocks, the structure and its format block, and must free
    // both.
    bool Make(ULONG index, AM_MEDIA_TYPE*& item) const {
        UniqueTaskMemory<AM_MEDIA_TYPE> type(
            static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE))));
        if (!type.IsValid() || !FillStreamMediaType(*type.Get(), formats[index]))
            return false;
        item = type.Detach();
        return true;
    }

    CComRef<IPin> pin;
    // A copy of what Candidates() gave when EnumMediaTypes was called, so a SetFormat made later
    // does not change an enumerator already handed out. After a SetFormat a new enumerator lists
    // that one format only.
    std::vector<StreamFormat> formats;
};
using CStreamMediaTypeEnumerator = CItemEnumerator<IEnumMediaTypes, StreamMediaTypes>;

// For the methods that return a media type by pointer: the caller owns the structure and its
// format block. Null when either allocation fails, so a half filled type never gets out.
AM_MEDIA_TYPE* NewMediaType(const StreamFormat& format) {
    UniqueTaskMemory<AM_MEDIA_TYPE> type(
        static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE))));
    if (!type.IsValid() || !FillStreamMediaType(*type.Get(), format))
        return nullptr;
    return type.Detach();
}

} // namespace

// The formats are loaded once and never change afterwards, which is why the methods may read
// m_formats without the lock. The owner is held as a plain reference: a counted one would be a
// cycle, as the filter contains this pin.
CSimStreamPin::CSimStreamPin(IBaseFilter& owner, std::function<bool()> stopped)
    : m_owner(owner), m_stopped(std::move(stopped)), m_formats(LoadStreamFormats()) {}

CSimStreamPin::~CSimStreamPin() = default;

HRESULT STDMETHODCALLTYPE CSimStreamPin::QueryInterface(REFIID iid, void** object) {
    // Each interface has its own base subobject, so the table gives an offset for each. QISearch
    // answers IUnknown with the first entry and calls AddRef on success, which counts on the
    // filter.
    static const QITAB table[] = {
        {&IID_IPin, OFFSETOFCLASS(IPin, CSimStreamPin)},
        {&IID_IKsPropertySet, OFFSETOFCLASS(IKsPropertySet, CSimStreamPin)},
        {&IID_IAMStreamConfig, OFFSETOFCLASS(IAMStreamConfig, CSimStreamPin)},
        {nullptr, 0}};
    return QISearch(this, table, iid, object);
}

// References are counted on the filter, so whoever holds the pin keeps the filter alive, and the
// last Release may destroy the filter together with this pin.
ULONG STDMETHODCALLTYPE CSimStreamPin::AddRef() {
    return m_owner.AddRef();
}
ULONG STDMETHODCALLTYPE CSimStreamPin::Release() {
    return m_owner.Release();
}

bool CSimStreamPin::Connection(CComRef<IPin>& receivePin, CComRef<IMemInputPin>& input,
                               CComRef<IMemAllocator>& allocator, StreamFormat& format) {
    // All four values are copied under one lock, so they belong to the same connection. The
    // caller's own references stay valid if the pin is disconnected afterwards. When it returns
    // false the outputs are untouched.
    CCriticalSectionLock lock(m_lock);
    if (!m_connected.IsValid())
        return false;
    receivePin = m_connected;
    input = m_input;
    allocator = m_allocator;
    format = m_connectedFormat;
    return true;
}

// Returns a copy, so that Connect can walk the formats without holding the lock while it calls
// into the receiver.
std::vector<StreamFormat> CSimStreamPin::Candidates() {
    CCriticalSectionLock lock(m_lock);
    return m_bFormatSet ? std::vector<StreamFormat>{m_setFormat} : m_formats;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) {
    if (!receivePin)
        return E_POINTER;
    if (!m_stopped())
        return VFW_E_NOT_STOPPED;
    {
        // The lock covers only this check and is released before the first call into the receiver,
        // which may call back into this pin.
        CCriticalSectionLock lock(m_lock);
        if (m_connected.IsValid())
            return VFW_E_ALREADY_CONNECTED;
    }
    PIN_DIRECTION direction = PINDIR_OUTPUT;
    if (FAILED(receivePin->QueryDirection(&direction)) || direction != PINDIR_INPUT)
        return VFW_E_INVALID_DIRECTION;
    // What the caller gets when every format was filtered out or refused as a type. A more telling
    // failure replaces it: if two formats are refused and a third ends in VFW_E_NO_ALLOCATOR, that
    // code is returned.
    HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
    for (const StreamFormat& format : Candidates()) {
        // A null type sets no limits. A partial one, such as a major type without a format block,
        // only narrows the list, and the order of the formats still decides which is tried first.
        if (type && !MediaTypeAllows(*type, format))
            continue;
        const HRESULT hr = TryConnection(receivePin, format);
        if (SUCCEEDED(hr))
            return S_OK;
        if (hr != VFW_E_TYPE_NOT_ACCEPTED && hr != E_FAIL && hr != S_FALSE)
            last = hr;
    }
    return last;
}

// One attempt with one format: the receiver accepts the type, then an allocator is agreed, and
// only then are the members written. A failed attempt therefore leaves this pin unconnected and
// ready for the next format.
HRESULT CSimStreamPin::TryConnection(IPin* receivePin, const StreamFormat& format) {
    AM_MEDIA_TYPE type;
    if (!FillStreamMediaType(type, format))
        return E_OUTOFMEMORY;
    HRESULT hr = receivePin->ReceiveConnection(this, &type);
    // Released whatever the answer was: the receiver has to copy what it wants to keep, and the
    // structure itself is on the stack.
    FreeMediaTypeContents(type);
    // Only S_OK counts as acceptance. Another success code such as S_FALSE becomes
    // VFW_E_TYPE_NOT_ACCEPTED, so that Connect goes on to the next format.
    if (hr != S_OK)
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    CComRef<IMemInputPin> input;
    CComRef<IMemAllocator> allocator;
    hr = receivePin->QueryInterface(IID_IMemInputPin, input.ReceiveVoid());
    if (SUCCEEDED(hr))
        hr = DecideAllocator(*input.Get(), format, allocator);
    if (FAILED(hr)) {
        // The receiver already regards itself as connected. Without this it would stay tied to a
        // pin that has given up, and could refuse the next format as already connected.
        receivePin->Disconnect();
        return hr;
    }
    // These four members change together under the lock, because Connection() hands them out as
    // one set.
    CCriticalSectionLock lock(m_lock);
    m_connected = CComRef<IPin>::Share(receivePin);
    m_input = input;
    m_allocator = allocator;
    m_connectedFormat = format;
    return S_OK;
}

HRESULT CSimStreamPin::DecideAllocator(IMemInputPin& input, const StreamFormat& format,
                                       CComRef<IMemAllocator>& allocator) {
    // Starts at zero, so a receiver that states no requirements ends up with 3 buffers, alignment
    // 1 and no prefix.
    ALLOCATOR_PROPERTIES wanted = {};
    input.GetAllocatorRequirements(&wanted); // a receiver with no wishes says E_NOTIMPL
    // The larger count wins: a receiver asking for 1 buffer gets 3, one asking for 8 gets 8.
    wanted.cBuffers = wanted.cBuffers > BUFFER_COUNT ? wanted.cBuffers : BUFFER_COUNT;
    // Replaces any size the receiver named, since a buffer has to hold one whole frame of this
    // format.
    wanted.cbBuffer = static_cast<long>(StreamFrameBytes(format));
    // Alignment is a multiple in bytes, so 1 means no demand, while 0 would not be a usable value.
    if (wanted.cbAlign < 1)
        wanted.cbAlign = 1;
    wanted.cbPrefix = wanted.cbPrefix > 0 ? wanted.cbPrefix : 0;
    // The receiver's own allocator first, then the system's memory allocator.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CComRef<IMemAllocator> candidate;
        HRESULT hr = attempt == 0
                         ? input.GetAllocator(candidate.Receive())
                         : CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IMemAllocator, candidate.ReceiveVoid());
        if (FAILED(hr) || !candidate.IsValid())
            continue;
        ALLOCATOR_PROPERTIES actual = {};
        // An allocator may settle on other values than those asked for. One whose buffers are
        // smaller than a frame is passed over, as the frame could not be written into them.
        hr = candidate->SetProperties(&wanted, &actual);
        if (FAILED(hr) || actual.cbBuffer < wanted.cbBuffer)
            continue;
        // The receiver has the last word on the allocator. FALSE tells it that the samples are not
        // read-only. If it refuses its own allocator, the second attempt offers the system's.
        if (FAILED(input.NotifyAllocator(candidate.Get(), FALSE)))
            continue;
        allocator = candidate;
        return S_OK;
    }
    return VFW_E_NO_ALLOCATOR;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) {
    return E_UNEXPECTED; // an output pin takes no connection from another output
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::Disconnect() {
    if (!m_stopped())
        return VFW_E_NOT_STOPPED;
    // Taken out of the members so that Decommit runs after the lock is released. Decommitting also
    // ends a wait for a buffer in GetBuffer. The format chosen with SetFormat is kept for the next
    // connection.
    CComRef<IMemAllocator> allocator;
    {
        CCriticalSectionLock lock(m_lock);
        if (!m_connected.IsValid())
            return S_FALSE;
        allocator = m_allocator;
        m_connected.Reset();
        m_input.Reset();
        m_allocator.Reset();
    }
    if (allocator.IsValid())
        allocator->Decommit();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::ConnectedTo(IPin** pin) {
    if (!pin)
        return E_POINTER;
    // Detaching a copy gives the caller a reference of its own to release. When unconnected the
    // copy is null, so `*pin` is null beside the error code.
    CCriticalSectionLock lock(m_lock);
    *pin = CComRef<IPin>(m_connected).Detach();
    return *pin ? S_OK : VFW_E_NOT_CONNECTED;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    if (!type)
        return E_POINTER;
    // Cleared first, so that on every failure below the caller holds a type with null pointers.
    std::memset(type, 0, sizeof *type);
    CCriticalSectionLock lock(m_lock);
    if (!m_connected.IsValid())
        return VFW_E_NOT_CONNECTED;
    return FillStreamMediaType(*type, m_connectedFormat) ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::QueryPinInfo(PIN_INFO* info) {
    if (!info)
        return E_POINTER;
    // The filter pointer in PIN_INFO is a counted reference, which the caller must release.
    info->pFilter = &m_owner;
    m_owner.AddRef();
    info->dir = PINDIR_OUTPUT;
    wcsncpy(info->achName, Name(), MAX_PIN_NAME - 1);
    // wcsncpy adds no terminator when the name fills the space, so the last element is always set.
    info->achName[MAX_PIN_NAME - 1] = L'\0';
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction)
        return E_POINTER;
    *direction = PINDIR_OUTPUT;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::QueryId(LPWSTR* id) {
    if (!id)
        return E_POINTER;
    // Includes the terminator: "Capture" is 7 characters, so 8 x 2 = 16 bytes. The caller frees
    // them with CoTaskMemFree.
    const size_t bytes = (wcslen(Name()) + 1) * sizeof(wchar_t);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*id)
        return E_OUTOFMEMORY;
    std::memcpy(*id, Name(), bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (!type)
        return E_POINTER;
    StreamFormat found;
    // Checked against all the formats, not against Candidates(), so a format chosen with SetFormat
    // does not narrow the answer here.
    return FindStreamFormat(*type, m_formats, found) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types)
        return E_POINTER;
    *types = new (std::nothrow)
        CStreamMediaTypeEnumerator(StreamMediaTypes{CComRef<IPin>::Share(this), Candidates()}, 0);
    return *types ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::QueryInternalConnections(IPin**, ULONG*) {
    return E_NOTIMPL;
}

// End of stream and flushes travel downstream, from an output to an input, so an output pin
// refuses them.
HRESULT STDMETHODCALLTYPE CSimStreamPin::EndOfStream() {
    return E_UNEXPECTED;
}
HRESULT STDMETHODCALLTYPE CSimStreamPin::BeginFlush() {
    return E_UNEXPECTED;
}
HRESULT STDMETHODCALLTYPE CSimStreamPin::EndFlush() {
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) {
    return SetPinProperty();
}

// Graph builders read this property to tell a capture pin from a filter's other outputs.
HRESULT STDMETHODCALLTYPE CSimStreamPin::Get(REFGUID set, DWORD id, void*, DWORD, void* data,
                                             DWORD dataBytes, DWORD* returned) {
    return GetPinCategory(PIN_CATEGORY_CAPTURE, set, id, data, dataBytes, returned);
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::QuerySupported(REFGUID set, DWORD id, DWORD* support) {
    return QueryPinPropertySupport(set, id, support);
}

// A new format is taken while the pin is not connected: the next connection uses it. A
// connected pin keeps its format (the graph is built again for another).
HRESULT STDMETHODCALLTYPE CSimStreamPin::SetFormat(AM_MEDIA_TYPE* type) {
    if (!m_stopped())
        return VFW_E_NOT_STOPPED;
    CCriticalSectionLock lock(m_lock);
    // Null clears the choice even while connected; the running connection keeps its own format in
    // m_connectedFormat.
    if (!type) {
        m_bFormatSet = false; // back to every format
        return S_OK;
    }
    StreamFormat found;
    // Looked up before the connection is considered, so an unknown type is reported as invalid in
    // either state.
    if (!FindStreamFormat(*type, m_formats, found))
        return VFW_E_INVALIDMEDIATYPE;
    // Naming the current format again succeeds without changing anything, and does not become the
    // choice for later connections.
    if (m_connected.IsValid())
        return found == m_connectedFormat ? S_OK : VFW_E_ALREADY_CONNECTED;
    m_setFormat = found;
    m_bFormatSet = true;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::GetFormat(AM_MEDIA_TYPE** type) {
    if (!type)
        return E_POINTER;
    StreamFormat format;
    {
        CCriticalSectionLock lock(m_lock);
        // The format in use comes first, then the chosen one, then the first offered. front()
        // needs at least one format in the list.
        format = m_connected.IsValid() ? m_connectedFormat
                 : m_bFormatSet        ? m_setFormat
                                       : m_formats.front();
    }
    *type = NewMediaType(format);
    return *type ? S_OK : E_OUTOFMEMORY;
}

// Counts every format, even when SetFormat has chosen one, so the indices for GetStreamCaps stay
// the same.
HRESULT STDMETHODCALLTYPE CSimStreamPin::GetNumberOfCapabilities(int* count, int* size) {
    if (!count || !size)
        return E_POINTER;
    *count = static_cast<int>(m_formats.size());
    *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimStreamPin::GetStreamCaps(int index, AM_MEDIA_TYPE** type,
                                                       BYTE* caps) {
    if (!type || !caps)
        return E_POINTER;
    // S_FALSE rather than an error marks the end for callers that count up until no format is
    // left.
    if (index < 0 || static_cast<size_t>(index) >= m_formats.size())
        return S_FALSE;
    *type = NewMediaType(m_formats[static_cast<size_t>(index)]);
    if (!*type)
        return E_OUTOFMEMORY;
    // `caps` must have room for the size that GetNumberOfCapabilities reports; it is written only
    // once the type has been allocated.
    FillStreamCaps(*reinterpret_cast<VIDEO_STREAM_CONFIG_CAPS*>(caps),
                   m_formats[static_cast<size_t>(index)]);
    return S_OK;
}
