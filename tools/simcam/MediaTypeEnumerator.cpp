// Enumerating the one media type.
#include "MediaTypeEnumerator.h"

#include "tools/simcam/ModuleState.h"
#include "tools/simcam/VideoMediaType.h"

#include <new>

namespace {
constexpr LONG TYPE_COUNT = 1;
}

CMediaTypeEnumerator::CMediaTypeEnumerator(IPin& pin, LONG width, LONG height, ULONG position)
    : m_pin(pin), m_nWidth(width), m_nHeight(height), m_nPosition(static_cast<LONG>(position)) {
    m_pin.AddRef();
    ModuleObjectCreated();
}

CMediaTypeEnumerator::~CMediaTypeEnumerator() {
    m_pin.Release();
    ModuleObjectDestroyed();
}

HRESULT STDMETHODCALLTYPE CMediaTypeEnumerator::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumMediaTypes)) {
        *object = static_cast<IEnumMediaTypes*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CMediaTypeEnumerator::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_nReferences));
}

ULONG STDMETHODCALLTYPE CMediaTypeEnumerator::Release() {
    const LONG left = InterlockedDecrement(&m_nReferences);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE CMediaTypeEnumerator::Next(ULONG count, AM_MEDIA_TYPE** types,
                                                     ULONG* fetched) {
    if (!types || (count > 1 && !fetched))
        return E_POINTER;
    ULONG done = 0;
    while (done < count && m_nPosition < TYPE_COUNT) {
        auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
        if (!type || !FillVideoMediaType(*type, m_nWidth, m_nHeight)) {
            CoTaskMemFree(type);
            break;
        }
        types[done++] = type;
        ++m_nPosition;
    }
    if (fetched)
        *fetched = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CMediaTypeEnumerator::Skip(ULONG count) {
    const LONG target = m_nPosition + static_cast<LONG>(count);
    m_nPosition = target > TYPE_COUNT ? TYPE_COUNT : target;
    return target <= TYPE_COUNT ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CMediaTypeEnumerator::Reset() {
    m_nPosition = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CMediaTypeEnumerator::Clone(IEnumMediaTypes** copy) {
    if (!copy)
        return E_POINTER;
    *copy = new (std::nothrow)
        CMediaTypeEnumerator(m_pin, m_nWidth, m_nHeight, static_cast<ULONG>(m_nPosition));
    return *copy ? S_OK : E_OUTOFMEMORY;
}
