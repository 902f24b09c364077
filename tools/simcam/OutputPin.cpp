// The output pin: its identity, category and media type. It streams nothing: the tray program
// never connects it, and a connection is refused rather than pretended.
#include "OutputPin.h"

#include "tools/simcam/PinCategory.h"

#include "tools/simcam/MediaTypeEnumerator.h"
#include "tools/simcam/SimCamStore.h"
#include "tools/simcam/VideoMediaType.h"

#include <shlwapi.h>

#include <cstring>
#include <cwchar>
#include <new>

// Takes no reference on the owner: the pin's references are the filter's own, so one held here
// would keep the filter alive for ever.
CSimOutputPin::CSimOutputPin(IBaseFilter& owner, const GUID& category, const wchar_t* name)
    : m_owner(owner), m_category(category), m_pszName(name) {}

HRESULT STDMETHODCALLTYPE CSimOutputPin::QueryInterface(REFIID iid, void** object) {
    static const QITAB table[] = {
        {&IID_IPin, OFFSETOFCLASS(IPin, CSimOutputPin)},
        {&IID_IKsPropertySet, OFFSETOFCLASS(IKsPropertySet, CSimOutputPin)},
        {nullptr, 0}};
    return QISearch(this, table, iid, object);
}

// A reference to the pin is counted on the filter, so whoever holds the pin keeps the whole filter
// alive. The number returned is the filter's count.
ULONG STDMETHODCALLTYPE CSimOutputPin::AddRef() {
    return m_owner.AddRef();
}
ULONG STDMETHODCALLTYPE CSimOutputPin::Release() {
    return m_owner.Release();
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::Connect(IPin* receivePin, const AM_MEDIA_TYPE*) {
    return receivePin ? VFW_E_NO_TRANSPORT : E_POINTER;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) {
    return E_UNEXPECTED; // an output pin takes no connection from another output
}

// There is never a connection to break, and S_FALSE says so without being a failure.
HRESULT STDMETHODCALLTYPE CSimOutputPin::Disconnect() {
    return S_FALSE;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::ConnectedTo(IPin** pin) {
    if (!pin)
        return E_POINTER;
    *pin = nullptr;
    // The pointer is cleared before failing, so a caller that releases whatever it finds there
    // does no harm.
    return VFW_E_NOT_CONNECTED;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
    return type ? VFW_E_NOT_CONNECTED : E_POINTER;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::QueryPinInfo(PIN_INFO* info) {
    if (!info)
        return E_POINTER;
    info->pFilter = &m_owner;
    // The caller gets a counted pointer to the filter and must release it.
    m_owner.AddRef();
    info->dir = PINDIR_OUTPUT;
    // wcsncpy leaves out the terminator when the name fills the space, so the last element is set
    // by hand. With MAX_PIN_NAME at 128, at most 127 characters of the name are kept.
    wcsncpy(info->achName, m_pszName, MAX_PIN_NAME - 1);
    info->achName[MAX_PIN_NAME - 1] = L'\0';
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::QueryDirection(PIN_DIRECTION* direction) {
    if (!direction)
        return E_POINTER;
    *direction = PINDIR_OUTPUT;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::QueryId(LPWSTR* id) {
    if (!id)
        return E_POINTER;
    // One more character for the terminator: a 5-letter name takes (5 + 1) * 2 = 12 bytes. The
    // caller frees the copy with CoTaskMemFree.
    const size_t bytes = (wcslen(m_pszName) + 1) * sizeof(wchar_t);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!*id)
        return E_OUTOFMEMORY;
    std::memcpy(*id, m_pszName, bytes);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::QueryAccept(const AM_MEDIA_TYPE* type) {
    if (!type)
        return E_POINTER;
    // S_FALSE passes the SUCCEEDED test, so callers must compare with S_OK to learn whether the
    // type is accepted.
    return IsOurVideoMediaType(*type) ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types)
        return E_POINTER;
    SimCamSettings settings;
    LoadSimCamSettings(settings);
    *types = new (std::nothrow) CMediaTypeEnumerator(
        PinMediaTypes{CComRef<IPin>::Share(this), settings.sensorWidth, settings.sensorHeight}, 0);
    return *types ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::QueryInternalConnections(IPin**, ULONG*) {
    return E_NOTIMPL;
}

// Stream calls like this one and the two flushes are made on input pins, so an output pin refuses
// them.
HRESULT STDMETHODCALLTYPE CSimOutputPin::EndOfStream() {
    return E_UNEXPECTED;
}
HRESULT STDMETHODCALLTYPE CSimOutputPin::BeginFlush() {
    return E_UNEXPECTED;
}
HRESULT STDMETHODCALLTYPE CSimOutputPin::EndFlush() {
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) {
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::Set(REFGUID, DWORD, void*, DWORD, void*, DWORD) {
    return SetPinProperty();
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::Get(REFGUID set, DWORD id, void*, DWORD, void* data,
                                             DWORD dataBytes, DWORD* returned) {
    return GetPinCategory(m_category, set, id, data, dataBytes, returned);
}

HRESULT STDMETHODCALLTYPE CSimOutputPin::QuerySupported(REFGUID set, DWORD id, DWORD* support) {
    return QueryPinPropertySupport(set, id, support);
}
